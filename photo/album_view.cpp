// Drawing the album's pages, full views and highlight frame.
#include <cstdio>

#include "album.h"
#include "screen.h"
#include "state.h"

namespace {

constexpr int kQuadrantWidth = 160;
constexpr int kQuadrantHeight = 120;

struct Origin {
    int x, y;
};

Origin QuadrantOf(int slot)
{
    return {(slot & 1) * kQuadrantWidth, (slot >> 1) * kQuadrantHeight};
}

// Draws the entry into the area, or reports why it cannot (a folder, another
// kind of file, a damaged picture) and leaves the area black.
void DrawPicture(const char* path, ScreenArea area)
{
    std::string reason;
    if (!DrawAlbumPicture(path, static_cast<std::uint32_t*>(screen->pixels), screen->pitch / 4, area, reason))
        std::printf("PHOTOORVEL: Cannot show %s: %s\n", path, reason.c_str());
}

}  // namespace

void ShowThumbnailPage(char** list, int page, int count)
{
    ClearScreen();
    PresentScreen();
    for (int slot = 0; slot < 4 && 4 * page + slot < count; ++slot) {
        const char* path = list[4 * page + slot];
        std::printf("Loading image %d: %s\n", slot, path);
        // The quadrant's outermost pixels stay free for the highlight frame.
        const Origin q = QuadrantOf(slot);
        DrawPicture(path, {q.x + 1, q.y + 1, kQuadrantWidth - 2, kQuadrantHeight - 2});
        PresentScreen();
    }
}

void ShowFullPicture(const char* path)
{
    ClearScreen();
    PresentScreen();
    DrawPicture(path, {0, 0, kScreenWidth, kScreenHeight});
    PresentScreen();
}

void DrawHighlight(int slot, bool visible)
{
    const Origin q = QuadrantOf(slot);
    const std::uint32_t colour = visible ? kWhite : kBlack;
    for (int k = 0; k < kQuadrantWidth; ++k) {
        PutScreenPixel(q.x + k, q.y, colour);
        PutScreenPixel(q.x + k, q.y + kQuadrantHeight - 1, colour);
    }
    for (int k = 0; k < kQuadrantHeight; ++k) {
        PutScreenPixel(q.x, q.y + k, colour);
        PutScreenPixel(q.x + kQuadrantWidth - 1, q.y + k, colour);
    }
}
