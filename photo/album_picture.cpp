// Reading one album entry as a picture. Only what the camera writes is
// decoded, a BMP, and only after its header has been checked against the
// file: an entry of any other kind, or a picture not between 1 and 16384
// pixels each way, is an entry that cannot be shown.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "album.h"
#include "regular_file.h"

namespace {

constexpr std::int64_t kLargestSide = 16384;
constexpr std::size_t kFileHeaderSize = 14;
// The shortest information header (the oldest kind, with 16-bit sizes).
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0, kBitFields = 3;

std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

bool ReadFully(int fd, std::uint8_t* into, std::size_t count)
{
    while (count > 0) {
        const ssize_t got = read(fd, into, count);
        if (got <= 0)
            return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// The bytes of the picture the header describes, up to the end of its last
// row; 0 with `reason` set when the header is not one this program shows.
std::uint64_t PictureBytes(const std::vector<std::uint8_t>& header, std::uint64_t fileSize, std::string& reason)
{
    if (header[0] != 'B' || header[1] != 'M') {
        reason = "not a BMP picture";
        return 0;
    }
    const std::uint32_t dataOffset = Little(header, 10, 4);
    const std::uint32_t infoSize = Little(header, 14, 4);
    if (fileSize < kFileHeaderSize + std::min(infoSize, kInfoHeaderSize)) {
        reason = "the picture is cut short";
        return 0;
    }
    std::int64_t width, height;
    std::uint32_t depth, compression = kUncompressed;
    if (infoSize == kCoreHeaderSize) {
        width = Little(header, 18, 2);
        height = Little(header, 20, 2);
        depth = Little(header, 24, 2);
    } else if (infoSize >= kInfoHeaderSize) {
        width = static_cast<std::int32_t>(Little(header, 18, 4));
        // A negative height stores the rows top first.
        height = std::llabs(static_cast<std::int32_t>(Little(header, 22, 4)));
        depth = Little(header, 28, 2);
        compression = Little(header, 30, 4);
    } else {
        reason = "not a BMP picture";
        return 0;
    }
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
        reason = "its size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is not 1 to 16384 pixels each way";
        return 0;
    }
    // Pictures with a palette are left out: their pixels may point past it.
    const bool knownDepth = depth == 16 || depth == 24 || depth == 32;
    if (!knownDepth || (compression != kUncompressed && compression != kBitFields) ||
        dataOffset < kFileHeaderSize + infoSize) {
        reason = "a kind of BMP this program does not show";
        return 0;
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
    return dataOffset + rowBytes * static_cast<std::uint64_t>(height);
}

}  // namespace

SDL_Surface* LoadAlbumPicture(const char* path, std::string& reason)
{
    FileDescriptor file(OpenRegularFile(path, O_RDONLY, 0, reason));
    if (file.get() == -1)
        return nullptr;
    struct stat status {};
    fstat(file.get(), &status);
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);

    std::vector<std::uint8_t> bytes(kFileHeaderSize + kInfoHeaderSize);
    if (fileSize < kFileHeaderSize + kCoreHeaderSize ||
        !ReadFully(file.get(), bytes.data(), static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, bytes.size())))) {
        reason = "not a BMP picture";
        return nullptr;
    }
    const std::uint64_t size = PictureBytes(bytes, fileSize, reason);
    if (size == 0)
        return nullptr;
    if (size > fileSize) {
        reason = "the picture is cut short";
        return nullptr;
    }
    // Only what the header describes is read, however long the file.
    const std::size_t start = bytes.size();
    bytes.resize(static_cast<std::size_t>(size));
    if (bytes.size() > start && !ReadFully(file.get(), bytes.data() + start, bytes.size() - start)) {
        reason = "the picture could not be read";
        return nullptr;
    }

    SDL_ClearError();
    SDL_RWops* memory = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = memory != nullptr ? SDL_LoadBMP_RW(memory, 1) : nullptr;
    SDL_Surface* converted = loaded != nullptr ? SDL_DisplayFormat(loaded) : nullptr;
    if (loaded != nullptr)
        SDL_FreeSurface(loaded);
    if (converted == nullptr)
        reason = *SDL_GetError() != '\0' ? SDL_GetError() : "the picture could not be decoded";
    return converted;
}
