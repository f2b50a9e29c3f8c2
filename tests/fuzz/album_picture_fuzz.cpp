// One hostile picture file on the card, drawn through the album's own entry as
// a page's thumbnail and as the full view. The harness is built once per
// format (FUZZ_BMP, FUZZ_PNG, FUZZ_JPEG): the input is the file after the format's signature,
// so that each fuzzer stays within its decoder. Every draw must end with the
// picture shown, shown damaged or refused with a reason, within libFuzzer's
// memory limits (-malloc_limit_mb, -rss_limit_mb) and time limit.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "album.h"

namespace {

#if defined(FUZZ_BMP)
constexpr unsigned char kSignature[] = {'B', 'M'};
#elif defined(FUZZ_PNG)
constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
#else
constexpr unsigned char kSignature[] = {0xFF, 0xD8, 0xFF};
#endif
int file = -1;
std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file lives in memory; the album opens it by a path, as any entry.
    file = memfd_create("album-picture", 0);
    if (file == -1) {
        std::perror("memfd_create");
        std::abort();
    }
    path = "/proc/self/fd/" + std::to_string(file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t signature = sizeof kSignature;
    if (ftruncate(file, 0) != 0 || pwrite(file, kSignature, signature, 0) != static_cast<ssize_t>(signature) ||
        pwrite(file, data, size, static_cast<off_t>(signature)) != static_cast<ssize_t>(size))
        std::abort();
    std::vector<std::uint32_t> screen(320 * 240, 0x5A5A5A5A);
    const struct {
        ScreenArea area;
        AlbumView view;
    } draws[] = {{{161, 121, 158, 118}, AlbumView::Page}, {{0, 0, 320, 240}, AlbumView::Full}};
    for (const auto& draw : draws) {
        const PictureResult result = DrawAlbumPicture(path.c_str(), screen.data(), 320, draw.area, draw.view);
        if (result.outcome != PictureOutcome::Shown && result.reason.empty()) {
            std::fprintf(stderr, "not shown, and no reason given\n");
            std::abort();
        }
        // Nothing but the area is drawn, and every pixel drawn is a colour.
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= draw.area.x && x < draw.area.x + draw.area.width && y >= draw.area.y &&
                                    y < draw.area.y + draw.area.height;
                const std::uint32_t pixel = screen[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)];
                const bool wrong = inside ? pixel >> 24 != 0 : draw.view == AlbumView::Page && pixel != 0x5A5A5A5A;
                if (wrong) {
                    std::fprintf(stderr, "pixel %d,%d is %08x\n", x, y, pixel);
                    std::abort();
                }
            }
        }
    }
    return 0;
}
