// The puzzle's board drawing as first written, kept beside the optimised one
// so that every figure has its baseline in the same run: per tile pixel three
// byte loads put together with shifts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "board.h"

namespace plain {

// The first pixel of row y of a cell: pitch is in bytes, so the row is found through a byte
// pointer before the cell's left offset is added in whole pixels.
inline std::uint32_t* CellRow(std::uint32_t* pixels, std::ptrdiff_t pitch, int cell, int y)
{
    auto* row = reinterpret_cast<std::uint8_t*>(pixels) + (cell_top[cell] + y) * pitch;
    return reinterpret_cast<std::uint32_t*>(row) + cell_left[cell];
}

inline void DrawBoardPixels(const std::uint8_t* frame, std::uint32_t* pixels, std::ptrdiff_t pitch,
                            const std::array<int, kCellCount>& tileCell, int markedCell)
{
    constexpr int kInner = kCellSize - 2;
    for (int tile = 0; tile < kHole; ++tile) {
        const int home = home_cell[tile];
        const int cell = tileCell[tile];
        std::fill_n(CellRow(pixels, pitch, cell, 0), kCellSize, 0u);
        // Starts one row and one column inside the home cell, so the loop below reads exactly the
        // 78 inner pixels at 3 bytes each; the 960-byte row step is 320 pixels of 3 bytes.
        const std::uint8_t* source = frame + ((cell_top[home] + 1) * 320 + cell_left[home] + 1) * 3;
        for (int y = 1; y <= kInner; ++y, source += 960) {
            std::uint32_t* pixel = CellRow(pixels, pitch, cell, y);
            pixel[0] = 0;
            const std::uint8_t* bytes = source;
            // Each pixel comes from three byte loads: the camera's first byte lands in bits
            // 16..23, the red byte of the screen's 0x00RRGGBB.
            for (int x = 1; x <= kInner; ++x, bytes += 3)
                pixel[x] = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
            pixel[kCellSize - 1] = 0;
        }
        std::fill_n(CellRow(pixels, pitch, cell, kCellSize - 1), kCellSize, 0u);
    }
    for (int y = 0; y < kCellSize; ++y)
        std::fill_n(CellRow(pixels, pitch, tileCell[kHole], y), kCellSize, 0u);
    // The ring is drawn last, over whatever filled the marked cell, so it shows whether the mark
    // is on a tile or on the hole.
    std::fill_n(CellRow(pixels, pitch, markedCell, 0), kCellSize, 0x00FFFFFFu);
    for (int y = 1; y < kCellSize - 1; ++y) {
        CellRow(pixels, pitch, markedCell, y)[0] = 0x00FFFFFF;
        CellRow(pixels, pitch, markedCell, y)[kCellSize - 1] = 0x00FFFFFF;
    }
    std::fill_n(CellRow(pixels, pitch, markedCell, kCellSize - 1), kCellSize, 0x00FFFFFFu);
}

}  // namespace plain
