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

// The picture in the screen's format, or null (reported) when the entry is
// not one the album shows: a folder, another kind of file, a damaged picture.
SDL_Surface* LoadPicture(const char* path)
{
    std::string reason;
    SDL_Surface* picture = LoadAlbumPicture(path, reason);
    if (picture == nullptr)
        std::printf("PHOTOORVEL: Cannot show %s: %s\n", path, reason.c_str());
    return picture;
}

// Every second pixel of every second row, into the 158x118 inside of the
// quadrant; points beyond a smaller picture stay black.
void DrawThumbnail(SDL_Surface* picture, Origin quadrant)
{
    for (int y = 1; y < kQuadrantHeight - 1; ++y) {
        std::uint32_t* target = SurfaceRow(screen, quadrant.y + y) + quadrant.x;
        const bool rowInside = 2 * y < picture->h;
        const std::uint32_t* source = rowInside ? SurfaceRow(picture, 2 * y) : nullptr;
        for (int x = 1; x < kQuadrantWidth - 1; ++x)
            target[x] = rowInside && 2 * x < picture->w ? source[2 * x] : kBlack;
    }
}

}  // namespace

void ShowThumbnailPage(char** list, int page, int count)
{
    ClearScreen();
    PresentScreen();
    for (int slot = 0; slot < 4 && 4 * page + slot < count; ++slot) {
        const char* path = list[4 * page + slot];
        std::printf("Loading image %d: %s\n", slot, path);
        if (SDL_Surface* picture = LoadPicture(path)) {
            DrawThumbnail(picture, QuadrantOf(slot));
            PresentScreen();
            SDL_FreeSurface(picture);
        } else {
            PresentScreen();
        }
    }
}

void ShowFullPicture(const char* path)
{
    ClearScreen();
    PresentScreen();
    if (SDL_Surface* picture = LoadPicture(path)) {
        BlitRegion(picture, screen, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
        SDL_FreeSurface(picture);
    }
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
