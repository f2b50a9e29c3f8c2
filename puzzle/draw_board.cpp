// The tile drawing runs once per frame over 66924 pixels on a processor
// without a divide instruction or SIMD: no division at all, and the tiles'
// pixels taken four at a time from three whole words of the camera row.
//
// The 12 cells cover the screen exactly, and each is written whole: the
// tile's inner pixels inside a black ring, or all black for the hole. That
// leaves the screen as a black fill followed by the tiles would, without
// writing most of it twice.
#include <algorithm>

#include "board_pixels.h"
#include "pixel_runs.h"

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameRowBytes = kFrameWidth * 3;
// The pixels of a cell inside its outermost ring.
constexpr int kInner = kCellSize - 2;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kRingWhite = 0x00FFFFFF;

struct Surface {
    std::uint32_t* pixels;
    std::ptrdiff_t pitch;

    std::uint32_t* CellRow(int cell, int y) const
    {
        auto* row = reinterpret_cast<std::uint8_t*>(pixels) + (cell_top[cell] + y) * pitch;
        return reinterpret_cast<std::uint32_t*>(row) + cell_left[cell];
    }
};

// Cell `cell` of the surface: a black ring round the inner pixels of home
// cell `home` of the frame. Each row is converted whole, ring pixels
// included, and the two ring pixels blacked afterwards: a cell's row starts on
// a word boundary of the frame (80 pixels are 240 bytes), so it converts as 20
// whole groups of four, where its 78 inner pixels alone would start and end
// with pixels taken one by one.
void DrawTileCell(const std::uint8_t* frame, Surface target, int home, int cell)
{
    std::fill_n(target.CellRow(cell, 0), kCellSize, kBlack);
    const std::uint8_t* source = frame + ((cell_top[home] + 1) * kFrameWidth + cell_left[home]) * 3;
    for (int y = 1; y <= kInner; ++y, source += kFrameRowBytes) {
        std::uint32_t* pixel = target.CellRow(cell, y);
        pixels::ConvertRun<pixels::Natural>(source, pixel, kCellSize);
        pixel[0] = kBlack;
        pixel[kCellSize - 1] = kBlack;
    }
    std::fill_n(target.CellRow(cell, kCellSize - 1), kCellSize, kBlack);
}

void DrawHoleCell(Surface target, int cell)
{
    for (int y = 0; y < kCellSize; ++y)
        std::fill_n(target.CellRow(cell, y), kCellSize, kBlack);
}

// The outermost ring of pixels of `cell`.
void DrawRing(Surface target, int cell, std::uint32_t colour)
{
    std::fill_n(target.CellRow(cell, 0), kCellSize, colour);
    for (int y = 1; y < kCellSize - 1; ++y) {
        std::uint32_t* pixel = target.CellRow(cell, y);
        pixel[0] = colour;
        pixel[kCellSize - 1] = colour;
    }
    std::fill_n(target.CellRow(cell, kCellSize - 1), kCellSize, colour);
}

}  // namespace

void DrawBoardPixels(const std::uint8_t* frame, std::uint32_t* pixels, std::ptrdiff_t pitch,
                     const std::array<int, kCellCount>& tileCell, int markedCell)
{
    const Surface target{pixels, pitch};
    for (int tile = 0; tile < kHole; ++tile)
        DrawTileCell(frame, target, home_cell[tile], tileCell[tile]);
    DrawHoleCell(target, tileCell[kHole]);
    DrawRing(target, markedCell, kRingWhite);
}
