// The tile drawing runs once per frame over 66924 pixels on a processor
// without a divide instruction or SIMD: pointers step by rows and pixels, and
// the only multiplications are by constants outside the pixel loop.
#include <cstddef>

#include "board.h"
#include "draw.h"
#include "state.h"

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameRowBytes = kFrameWidth * 3;
// The pixels of a cell inside its outermost ring.
constexpr int kInner = kCellSize - 2;

std::uint8_t* PixelAt(SDL_Surface* target, int x, int y)
{
    return static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch +
           static_cast<std::ptrdiff_t>(x) * 4;
}

// The inner pixels of home cell `home` of the frame into cell `cell` of the surface.
void DrawTile(const std::uint8_t* frame, SDL_Surface* target, int home, int cell)
{
    const std::uint8_t* source = frame + ((cell_top[home] + 1) * kFrameWidth + cell_left[home] + 1) * 3;
    std::uint8_t* row = PixelAt(target, cell_left[cell] + 1, cell_top[cell] + 1);
    for (int y = 0; y < kInner; ++y, source += kFrameRowBytes, row += target->pitch) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(row);
        const std::uint8_t* bytes = source;
        for (int x = 0; x < kInner; ++x, bytes += 3)
            pixel[x] = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    }
}

// The outermost ring of pixels of `cell`.
void DrawRing(SDL_Surface* target, int cell, std::uint32_t colour)
{
    const int left = cell_left[cell];
    const int top = cell_top[cell];
    auto* topRow = reinterpret_cast<std::uint32_t*>(PixelAt(target, left, top));
    auto* bottomRow = reinterpret_cast<std::uint32_t*>(PixelAt(target, left, top + kCellSize - 1));
    for (int i = 0; i < kCellSize; ++i) {
        topRow[i] = colour;
        bottomRow[i] = colour;
    }
    std::uint8_t* row = PixelAt(target, left, top);
    for (int i = 0; i < kCellSize; ++i, row += target->pitch) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(row);
        pixel[0] = colour;
        pixel[kCellSize - 1] = colour;
    }
}

}  // namespace

void FillBlack(SDL_Surface* target)
{
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
}

void DrawBoard(const std::uint8_t* frame, SDL_Surface* target)
{
    FillBlack(target);
    for (int tile = 0; tile < kHole; ++tile)
        DrawTile(frame, target, home_cell[tile], tile_cell[tile]);
    DrawRing(target, MarkedCell(), kWhite);
}
