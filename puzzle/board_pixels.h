// The board drawn straight into 32-bit screen memory, apart from SDL and the
// program's state, so that the drawing can be measured on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board.h"

// Draws the whole 320x240 board into `pixels`, whose rows lie `pitch` bytes
// apart: each tile's 78x78 inner pixels of its home area of `frame` (320x240
// camera pixels of 3 bytes, rows without gaps) in cell tileCell[tile], a black
// ring round every cell, the hole all black, and a white ring round
// `markedCell`, which must lie on the board.
void DrawBoardPixels(const std::uint8_t* frame, std::uint32_t* pixels, std::ptrdiff_t pitch,
                     const std::array<int, kCellCount>& tileCell, int markedCell);

// The bytes of lookup tables DrawBoardPixels reads per frame.
constexpr std::size_t kBoardTableBytes = 0;
