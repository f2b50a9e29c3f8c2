#include "partial_files.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "regular_file.h"

namespace {

constexpr char kCaptureFolder[] = "./capture";
constexpr std::string_view kPicturePrefix = "orvel-";
constexpr std::string_view kPictureSuffix = ".bmp";
constexpr std::string_view kPartialSuffix = ".part";
// A plain file: the umask decides what others may do with it.
constexpr mode_t kFileMode = 0666;
// A clearing save may take a new partial file away between its creation and its lock
// (below); again and again only when something keeps doing so.
constexpr int kCreateTries = 8;

// True while `path` names the very file open at `fd`.
bool StillNamed(int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::string PartialPictureName(const std::string& name)
{
    return name + "." + std::to_string(getpid()) + std::string(kPartialSuffix);
}

bool IsPartialPictureName(const char* entry)
{
    const std::string_view name = entry;
    return name.starts_with(kPicturePrefix) && name.ends_with(kPartialSuffix) &&
           name.find(kPictureSuffix) != std::string_view::npos;
}

int CreatePartialFile(const std::string& path, std::string& reason)
{
    // The name carries this program's id, and it saves one picture at a time: a
    // regular file there is what an earlier program of the same id left.
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        unlink(path.c_str());
    for (int tries = 0; tries < kCreateTries; ++tries) {
        FileDescriptor file(OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, kFileMode, reason));
        if (file.get() == -1)
            return -1;
        // Until the lock is taken the file looks left over: a clearing save that got
        // in first has removed it, and it is made again. (On a file system without
        // locks the save goes on unlocked.)
        if (flock(file.get(), LOCK_EX) != 0 || StillNamed(file.get(), path)) {
            const int fd = file.get();
            file.Release();
            return fd;
        }
    }
    reason = std::strerror(EAGAIN);
    return -1;
}

void ClearLeftoverPartialFiles()
{
    DIR* folder = opendir(kCaptureFolder);
    if (folder == nullptr)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (!IsPartialPictureName(entry->d_name))
            continue;
        const std::string path = std::string(kCaptureFolder) + "/" + entry->d_name;
        // Anything but a regular file of that name is the user's.
        std::string reason;
        const FileDescriptor file(OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0, reason));
        // A lock nobody holds: no save is writing it. The name is checked under the
        // lock, so that only the file found unheld goes.
        if (file.get() != -1 && flock(file.get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(file.get(), path))
            unlink(path.c_str());
    }
    closedir(folder);
}
