// The tile drawing runs once per frame over 66924 pixels on a processor
// without a divide instruction or SIMD: no division at all, one multiplication
// per row, and per pixel three byte loads put together with shifts.
//
// The 12 cells cover the screen exactly, and each is written whole: the
// tile's inner pixels inside a black ring, or all black for the hole. That
// leaves the screen as a black fill followed by the tiles would, without
// writing most of it twice.
#include <algorithm>
#include <cstddef>

#include "board.h"
#include "draw.h"
#include "state.h"

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameRowBytes = kFrameWidth * 3;
// The pixels of a cell inside its outermost ring.
constexpr int kInner = kCellSize - 2;
constexpr std::uint32_t kBlack = 0;

std::uint32_t* CellRow(SDL_Surface* target, int cell, int y)
{
    auto* row = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(cell_top[cell] + y) * target->pitch;
    return reinterpret_cast<std::uint32_t*>(row) + cell_left[cell];
}

// Cell `cell` of the surface: a black ring round the inner pixels of home
// cell `home` of the frame.
void DrawTileCell(const std::uint8_t* frame, SDL_Surface* target, int home, int cell)
{
    std::fill_n(CellRow(target, cell, 0), kCellSize, kBlack);
    const std::uint8_t* source = frame + ((cell_top[home] + 1) * kFrameWidth + cell_left[home] + 1) * 3;
    for (int y = 1; y <= kInner; ++y, source += kFrameRowBytes) {
        std::uint32_t* pixel = CellRow(target, cell, y);
        pixel[0] = kBlack;
        const std::uint8_t* bytes = source;
        for (int x = 1; x <= kInner; ++x, bytes += 3)
            pixel[x] = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
        pixel[kCellSize - 1] = kBlack;
    }
    std::fill_n(CellRow(target, cell, kCellSize - 1), kCellSize, kBlack);
}

void DrawHoleCell(SDL_Surface* target, int cell)
{
    for (int y = 0; y < kCellSize; ++y)
        std::fill_n(CellRow(target, cell, y), kCellSize, kBlack);
}

// The outermost ring of pixels of `cell`.
void DrawRing(SDL_Surface* target, int cell, std::uint32_t colour)
{
    std::fill_n(CellRow(target, cell, 0), kCellSize, colour);
    for (int y = 1; y < kCellSize - 1; ++y) {
        std::uint32_t* pixel = CellRow(target, cell, y);
        pixel[0] = colour;
        pixel[kCellSize - 1] = colour;
    }
    std::fill_n(CellRow(target, cell, kCellSize - 1), kCellSize, colour);
}

}  // namespace

void DrawBoard(const std::uint8_t* frame, SDL_Surface* target)
{
    for (int tile = 0; tile < kHole; ++tile)
        DrawTileCell(frame, target, home_cell[tile], tile_cell[tile]);
    DrawHoleCell(target, tile_cell[kHole]);
    DrawRing(target, MarkedCell(), kWhite);
}
