#include "picture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "regular_file.h"
#include "rename_without_replacing.h"

namespace {

constexpr char kEveryNumberTaken[] = "every picture number is taken";
constexpr char kCounterIsALink[] = "a link, not a file of its own";
// A plain file: the umask decides what others may do with it.
constexpr mode_t kFileMode = 0666;

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes, flushes to the card (which reports a full disk or a write error as
// late as that) and closes; false with errno set on the first failure.
bool WriteAndClose(FileDescriptor& file, const std::uint8_t* bytes, std::size_t count)
{
    if (!WriteAll(file.get(), bytes, count) || fsync(file.get()) != 0) {
        const int failure = errno;
        file.Close();
        errno = failure;
        return false;
    }
    return file.Close();
}

// The BMP as SDL writes it for the surface, in memory.
bool EncodeBmp(SDL_Surface* surface, std::vector<std::uint8_t>& bmp)
{
    // 24 bits per pixel after a 54-byte header, rows padded to 4 bytes; room to spare.
    bmp.resize(64 + static_cast<std::size_t>(surface->h) * ((surface->w * 4 + 3) & ~3));
    SDL_RWops* memory = SDL_RWFromMem(bmp.data(), static_cast<int>(bmp.size()));
    if (memory == nullptr)
        return false;
    SDL_ClearError();  // SDL reports a failed save through its error text
    const bool saved = SDL_SaveBMP_RW(surface, memory, 0) == 0;
    bmp.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
    SDL_RWclose(memory);
    return saved;
}

enum class Entry { Missing, RegularFile, Other };

// What stands at `path`. When that cannot be seen (no such folder, no right
// to look), nothing is taken for there: writing it will fail with the reason.
Entry EntryAt(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return Entry::Missing;
    return S_ISREG(status.st_mode) ? Entry::RegularFile : Entry::Other;
}

// The counter file, opened only when it is a regular file of its own: through a
// symbolic or hard link the counter would be written into another file (a picture).
int OpenCounterFile(int flags, mode_t mode, std::string& reason)
{
    struct stat status {};
    if (lstat(kCounterFile, &status) == 0 && S_ISLNK(status.st_mode)) {
        reason = kCounterIsALink;
        return -1;
    }
    FileDescriptor file(OpenRegularFile(kCounterFile, flags | O_NOFOLLOW, mode, reason));
    if (file.get() == -1) {
        if (errno == ELOOP)  // a link that appeared after the look
            reason = kCounterIsALink;
        return -1;
    }
    if (fstat(file.get(), &status) != 0 || status.st_nlink != 1) {
        reason = kCounterIsALink;
        return -1;
    }
    const int fd = file.get();
    file.Release();
    return fd;
}

void ReportFailure(const std::string& file, const std::string& reason)
{
    std::printf("PHOTOORVEL: Could not write %s: %s\n", file.c_str(), reason.c_str());
}

}  // namespace

std::uint16_t ReadPictureCounter()
{
    std::string reason;
    FileDescriptor file(OpenCounterFile(O_RDONLY, 0, reason));
    if (file.get() == -1)
        return 1;
    std::uint8_t bytes[2];
    if (read(file.get(), bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        return 1;
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool WritePictureCounter(std::uint16_t counter, std::string& error)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(counter), static_cast<std::uint8_t>(counter >> 8)};
    FileDescriptor file(OpenCounterFile(O_WRONLY | O_CREAT, kFileMode, error));
    if (file.get() == -1)
        return false;
    if (!WriteAndClose(file, bytes, sizeof bytes)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::string PictureFileName(std::uint16_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "./capture/orvel-%06d.bmp", number);
    return name;
}

std::optional<std::uint16_t> FreePictureNumber(std::uint16_t counter)
{
    for (std::uint32_t step = 0; step <= UINT16_MAX; ++step) {
        const auto number = static_cast<std::uint16_t>(counter + step);
        if (EntryAt(PictureFileName(number)) == Entry::Missing)
            return number;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> SavePictureFile(SDL_Surface* surface, std::uint16_t number, FileFailure& failure)
{
    const std::string name = PictureFileName(number);
    std::vector<std::uint8_t> bmp;
    if (!EncodeBmp(surface, bmp)) {
        failure = {name, SDL_GetError()};
        return std::nullopt;
    }
    // The partial file's name is this program's own: no other save writes it.
    const std::string partial = PartialPictureName(name);
    std::string reason;
    FileDescriptor file(CreatePartialFile(partial, reason));
    if (file.get() == -1) {
        // Something the save did not leave in the way is named as it is.
        failure = {EntryAt(partial) == Entry::Other ? partial : name, reason};
        return std::nullopt;
    }
    // The lock belongs to the open file, not to one descriptor: a second one keeps it
    // through the close that reports late write errors, until the picture has its name.
    const FileDescriptor lock(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (lock.get() == -1 || !WriteAndClose(file, bmp.data(), bmp.size())) {
        failure = {name, std::strerror(errno)};
        unlink(partial.c_str());
        return std::nullopt;
    }
    for (std::uint32_t tries = 0; tries <= UINT16_MAX; ++tries) {
        const std::string taken = PictureFileName(number);
        if (RenameWithoutReplacing(partial, taken))
            return number;
        if (errno != EEXIST) {
            failure = {taken, std::strerror(errno)};
            break;
        }
        // Something took the name since it was found free (another program saving
        // into the folder): the picture goes under the next free number.
        const std::optional<std::uint16_t> next = FreePictureNumber(static_cast<std::uint16_t>(number + 1));
        if (!next) {
            failure = {taken, kEveryNumberTaken};
            break;
        }
        number = *next;
    }
    unlink(partial.c_str());
    return std::nullopt;
}

void SaveNextPicture(SDL_Surface* surface)
{
    ClearLeftoverPartialFiles();
    const std::uint16_t counter = ReadPictureCounter();
    // A number whose picture is already there is passed over, never written over.
    const std::optional<std::uint16_t> number = FreePictureNumber(counter);
    if (!number) {
        ReportFailure(PictureFileName(counter), kEveryNumberTaken);
        return;
    }
    FileFailure failure;
    const std::optional<std::uint16_t> saved = SavePictureFile(surface, *number, failure);
    if (!saved) {
        // The number stays free for the next picture.
        ReportFailure(failure.file, failure.reason);
        return;
    }
    const std::string name = PictureFileName(*saved);
    std::string reason;
    const bool counted = WritePictureCounter(static_cast<std::uint16_t>(*saved + 1), reason);
    std::printf("PHOTOORVEL: Written to %s!\n", name.c_str());
    if (!counted)
        ReportFailure(kCounterFile, reason);
}
