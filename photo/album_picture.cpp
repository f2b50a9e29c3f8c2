// Reading one album entry as a picture: a regular file whose first bytes say
// BMP, PNG or JPEG, between 1 and 16384 pixels each way. Anything else is an
// entry that cannot be shown. Entries are only ever opened to read.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "album.h"
#include "album_decode.h"
#include "regular_file.h"

namespace {

PictureResult Draw(const char* path, const PictureTarget& target)
{
    std::string why;
    FileDescriptor file(OpenRegularFile(path, O_RDONLY, 0, why));
    if (file.get() == -1)
        return Refused(why);
    struct stat status {};
    fstat(file.get(), &status);
    std::array<std::uint8_t, 8> magic{};
    const ssize_t got = pread(file.get(), magic.data(), magic.size(), 0);
    const auto starts = [&](std::initializer_list<std::uint8_t> bytes) {
        return got >= static_cast<ssize_t>(bytes.size()) && std::equal(bytes.begin(), bytes.end(), magic.begin());
    };
    if (starts({'B', 'M'}))
        return DrawBmp(file.get(), static_cast<std::uint64_t>(status.st_size), target);
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return DrawPng(file.get(), target);
    if (starts({0xFF, 0xD8, 0xFF}))
        return DrawJpeg(file.get(), target);
    return Refused("not a BMP, PNG or JPEG picture");
}

}  // namespace

PictureResult DrawAlbumPicture(const char* path, std::uint32_t* pixels, int pitch, ScreenArea area, AlbumView view)
{
    PictureResult result;
    // The decoders give up on memory they cannot have; nothing they throw leaves the album.
    try {
        result = Draw(path, {pixels, pitch, area, view});
    } catch (const std::bad_alloc&) {
        result.outcome = PictureOutcome::Refused;
        try {
            result.reason = kNoMemoryReason;
        } catch (const std::bad_alloc&) {
            result.reason.clear();  // refused all the same, without its reason
        }
    }
    if (result.outcome != PictureOutcome::Refused)
        return result;
    // Whatever a failing decoder drew is taken back: the slot stays black.
    for (int y = 0; y < area.height; ++y)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(area.y + y) * pitch + area.x, area.width, 0u);
    return result;
}
