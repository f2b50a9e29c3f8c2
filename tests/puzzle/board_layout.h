// Boards in tests are written as the player sees them: the tile in each cell,
// row by row, 11 for the hole.
#pragma once

#include <array>

#include "board.h"
#include "state.h"

namespace puzzle_test {

using Layout = std::array<int, kCellCount>;

constexpr Layout kSolved = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

inline void SetLayout(const Layout& layout)
{
    for (int cell = 0; cell < kCellCount; ++cell)
        tile_cell[layout[cell]] = cell;
}

inline Layout CurrentLayout()
{
    Layout layout{};
    for (int tile = 0; tile < kCellCount; ++tile)
        layout[tile_cell[tile]] = tile;
    return layout;
}

// The solved board with the hole swapped into `cell`.
inline Layout HoleIn(int cell)
{
    Layout layout = kSolved;
    layout[cell] = kHole;
    layout[kHole] = cell;
    return layout;
}

}  // namespace puzzle_test
