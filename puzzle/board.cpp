#include "board.h"

#include <cstdio>
#include <cstdlib>

#include "state.h"

int MarkedCell()
{
    return tile_cell[kHole] + move_offset;
}

void Puzzle_Move()
{
    const int target = MarkedCell();
    // A target off the board, or the hole's own cell, holds no tile.
    for (int tile = 0; tile < kHole; ++tile) {
        if (tile_cell[tile] == target) {
            tile_cell[tile] = tile_cell[kHole];
            tile_cell[kHole] = target;
            return;
        }
    }
}

void Puzzle_Shuffle()
{
    if (cheat_sum == kCheatTarget) {
        tile_cell = home_cell;
        return;
    }
    for (int draw = 0; draw < kShuffleDraws; ++draw) {
        move_offset = shuffle_steps[static_cast<unsigned>(std::rand()) % shuffle_steps.size()];
        // A step off the board is skipped but counts as a draw.
        if (IsCell(MarkedCell()))
            Puzzle_Move();
    }
}

void Puzzle_PrintBoard()
{
    std::printf("PUZZLEORVEL: CHEAT:\n");
    for (int row = 0; row < 3; ++row) {
        std::printf("  ");
        for (int column = 0; column < 4; ++column) {
            const int cell = row * 4 + column;
            int tile = 0;
            while (tile < kCellCount && tile_cell[tile] != cell)
                ++tile;
            std::printf("%02d ", tile);
        }
        std::printf("\n");
    }
}
