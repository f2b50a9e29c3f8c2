// The sliding puzzle's board: 12 cells of 80x80 pixels, 4 columns by 3 rows,
// numbered row by row. Tiles 0..10 belong in the cell of their own number and
// always show that part of the picture; 11 is the hole, at home in cell 11.
//
// Steps are taken on cell numbers, not on rows and columns: -1 from the first
// column reaches the last cell of the row above, +1 from the last column the
// first cell of the row below. Only the range 0..11 limits a step.
#pragma once

#include <array>

constexpr int kCellCount = 12;
constexpr int kHole = 11;
constexpr int kCellSize = 80;

// The solved arrangement.
constexpr std::array<int, kCellCount> home_cell = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Left pixel column and top pixel row of each cell.
constexpr std::array<int, kCellCount> cell_left = {0, 80, 160, 240, 0, 80, 160, 240, 0, 80, 160, 240};
constexpr std::array<int, kCellCount> cell_top = {0, 0, 0, 0, 80, 80, 80, 80, 160, 160, 160, 160};
// The steps a shuffle draws from.
constexpr std::array<int, 4> shuffle_steps = {-4, -1, +1, +4};
// The number of random draws of one shuffle.
constexpr int kShuffleDraws = 45;

// A shuffle solves the board instead when cheat_sum equals this. The game's
// buttons reach it as up (clears the sum), 13, right three times (6 each),
// then 12: 13 + 6 + 6 + 6 + 12.
constexpr int kCheatTarget = 43;

constexpr bool IsCell(int cell)
{
    return cell >= 0 && cell < kCellCount;
}

// The cell that move_offset marks: the hole's cell plus the offset, which may lie off the board.
int MarkedCell();

// Moves the tile in the marked cell into the hole; nothing when the mark is
// the hole itself or lies off the board.
void Puzzle_Move();
// Solves the board when cheat_sum equals kCheatTarget, drawing no random
// number; otherwise makes kShuffleDraws draws of `rand`, each a step that is
// taken when it stays on the board. move_offset keeps the last step drawn.
void Puzzle_Shuffle();
// "PUZZLEORVEL: CHEAT:", then the number of the tile in each cell, row by row (11 for the hole).
void Puzzle_PrintBoard();
