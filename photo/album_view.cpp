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
// kind of file) and leaves the area black; a damaged picture shows what
// decodes of it and is reported as damaged.
void DrawPicture(const char* path, ScreenArea area, AlbumView view)
{
    const PictureResult result = DrawAlbumPicture(path, static_cast<std::uint32_t*>(screen->pixels), screen->pitch / 4, area, view);
    if (result.outcome == PictureOutcome::Refused)
        std::printf("PHOTOORVEL: Cannot show %s: %s\n", path, result.reason.c_str());
    else if (result.outcome == PictureOutcome::Damaged)
        std::printf("PHOTOORVEL: Damaged picture %s: %s\n", path, result.reason.c_str());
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
        DrawPicture(path, {q.x + 1, q.y + 1, kQuadrantWidth - 2, kQuadrantHeight - 2}, AlbumView::Page);
        PresentScreen();
    }
}

void ShowFullPicture(const char* path)
{
    ClearScreen();
    PresentScreen();
    DrawPicture(path, {0, 0, kScreenWidth, kScreenHeight}, AlbumView::Full);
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
