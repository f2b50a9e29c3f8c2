// The board model: moves across row ends and off the board, the shuffle's
// random draws and the cheat, the board print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board_layout.h"
#include "capture.h"

namespace {

using puzzle_test::CurrentLayout;
using puzzle_test::HoleIn;
using puzzle_test::Layout;
using puzzle_test::SetLayout;

// Sorting a copy and comparing it with home_cell passes only when tile_cell holds home_cell's
// cells in some order, so a cell used twice or lost makes it fail.
bool IsPermutation(const std::array<int, kCellCount>& cells)
{
    std::array<int, kCellCount> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    return sorted == home_cell;
}

// The value `rand` gives after `skipped` draws from `seed`.
int RandAfter(unsigned seed, int skipped)
{
    // Reseeds the global generator, so callers take any draw they need from the code under test
    // before calling this.
    std::srand(seed);
    for (int i = 0; i < skipped; ++i)
        std::rand();
    return std::rand();
}

class BoardTest : public ::testing::Test {
protected:
    // The board globals are shared by all tests, so each test starts solved, with no marked step
    // and no cheat sum.
    void SetUp() override
    {
        tile_cell = home_cell;
        move_offset = 0;
        cheat_sum = 0;
    }
};

struct MoveCase {
    int hole;
    int offset;
    int holeAfter;  // the hole's own cell when nothing may move
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << "hole " << c.hole << " offset " << c.offset;
}

class MoveTest : public BoardTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, SlidesTheMarkedTileOrNothing)
{
    const MoveCase c = GetParam();
    const Layout before = HoleIn(c.hole);
    SetLayout(before);
    move_offset = c.offset;
    Puzzle_Move();

    Layout expected = before;
    // When holeAfter equals hole the swap changes nothing, so the case expects the board
    // untouched; hole 4 with offset -1 expects the hole in cell 3, a move across the row end.
    std::swap(expected[c.hole], expected[c.holeAfter]);
    EXPECT_EQ(CurrentLayout(), expected);
    // Puzzle_Move must leave the marked step as it was.
    EXPECT_EQ(move_offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTest,
                         ::testing::Values(MoveCase{4, -1, 3},    // from the end of the row above
                                           MoveCase{7, +1, 8},    // from the start of the row below
                                           MoveCase{3, +4, 7}, MoveCase{9, -4, 5}, MoveCase{11, -1, 10},
                                           MoveCase{5, 0, 5},     // the hole itself
                                           MoveCase{1, -4, 1},    // above the top row
                                           MoveCase{10, +4, 10},  // below the bottom row
                                           MoveCase{0, -1, 0}, MoveCase{11, +1, 11}),
                         [](const auto& info) {
                             // Test names take no minus sign, so hole 4 with offset -1 becomes
                             // hole4_minus1.
                             const int offset = info.param.offset;
                             return "hole" + std::to_string(info.param.hole) + (offset < 0 ? "_minus" : "_plus") +
                                    std::to_string(std::abs(offset));
                         });

TEST_F(BoardTest, EveryStepIsUndoneByTheOppositeStep)
{
    for (int hole = 0; hole < kCellCount; ++hole) {
        for (const int step : shuffle_steps) {
            SetLayout(HoleIn(hole));
            move_offset = step;
            Puzzle_Move();
            // When hole + step is off the board, the first move did nothing, so there is nothing
            // to undo.
            if (!IsCell(hole + step))
                continue;
            move_offset = -step;
            Puzzle_Move();
            EXPECT_EQ(CurrentLayout(), HoleIn(hole)) << "hole " << hole << " step " << step;
        }
    }
}

TEST_F(BoardTest, LongRandomPlayKeepsEveryCellFilledOnce)
{
    // Fixed seeds make the 20000 steps repeat exactly; srand seeds the draws Puzzle_Shuffle makes.
    // About one step in 16 shuffles, half of those on the cheat target, and offsets of 0 and 12
    // try the hole itself and steps off the board.
    std::mt19937 random(2024);
    std::srand(99);
    constexpr int kOffsets[] = {-4, -1, 0, +1, +4, -12, +12};
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 16;
        if (what == 0) {
            cheat_sum = random() % 2 == 0 ? kCheatTarget : 0;
            Puzzle_Shuffle();
        } else {
            move_offset = kOffsets[random() % std::size(kOffsets)];
            Puzzle_Move();
        }
        ASSERT_TRUE(IsPermutation(tile_cell)) << "after step " << step;
    }
}

struct ShuffleCase {
    int cheatSum;
    int draws;
};

void PrintTo(const ShuffleCase& c, std::ostream* out)
{
    *out << "cheat_sum " << c.cheatSum;
}

class ShuffleTest : public BoardTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleTest, SolvesOnTheCheatTargetOtherwiseDrawsFortyFiveSteps)
{
    // draws is the number of rand calls Puzzle_Shuffle should make: 0 on the cheat target, 45
    // otherwise.
    constexpr unsigned kSeed = 7;
    const Layout scrambled = {5, 11, 0, 3, 9, 1, 10, 7, 2, 6, 4, 8};
    SetLayout(scrambled);
    cheat_sum = GetParam().cheatSum;
    move_offset = -1;

    std::srand(kSeed);
    Puzzle_Shuffle();
    // Taken before RandAfter reseeds; it equals the value after draws calls from seed 7 only if
    // the shuffle drew exactly that many.
    const int next = std::rand();
    EXPECT_EQ(next, RandAfter(kSeed, GetParam().draws));
    EXPECT_EQ(cheat_sum, GetParam().cheatSum);
    EXPECT_TRUE(IsPermutation(tile_cell));
    // With the cheat, the board comes back solved and the mark is not touched.
    if (GetParam().draws == 0) {
        EXPECT_EQ(tile_cell, home_cell);
        EXPECT_EQ(move_offset, -1);
    } else {
        // The mark is left on the step of the last draw.
        EXPECT_EQ(move_offset, shuffle_steps[RandAfter(kSeed, GetParam().draws - 1) % 4]);
    }
}

// Sums one either side of kCheatTarget, and 0, must all take the full 45 draws.
INSTANTIATE_TEST_SUITE_P(CheatSums, ShuffleTest,
                         ::testing::Values(ShuffleCase{kCheatTarget, 0}, ShuffleCase{kCheatTarget - 1, 45},
                                           ShuffleCase{kCheatTarget + 1, 45}, ShuffleCase{0, 45}),
                         [](const auto& info) { return "sum" + std::to_string(info.param.cheatSum); });

TEST_F(BoardTest, ShuffleMovesTiles)
{
    std::srand(1);
    Puzzle_Shuffle();
    const auto first = tile_cell;
    EXPECT_NE(first, home_cell);
    // The second shuffle continues the same rand sequence from seed 1, so it is expected to leave
    // a different board.
    Puzzle_Shuffle();
    EXPECT_NE(tile_cell, first);
}

struct PrintCase {
    const char* name;
    Layout layout;
    const char* printed;
};

void PrintTo(const PrintCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrintTest : public BoardTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTest, PrintsTheTileInEachCellRowByRow)
{
    SetLayout(GetParam().layout);
    // CaptureStdout runs Puzzle_PrintBoard and returns what it printed.
    EXPECT_EQ(testsupport::CaptureStdout(Puzzle_PrintBoard), GetParam().printed);
}

// With HoleIn(0), the hole's tile 11 prints in the first cell and tile 0 in the last, each tile as
// two digits.
INSTANTIATE_TEST_SUITE_P(Boards, PrintTest,
                         ::testing::Values(PrintCase{"Solved", puzzle_test::kSolved,
                                                     "PUZZLEORVEL: CHEAT:\n"
                                                     "  00 01 02 03 \n"
                                                     "  04 05 06 07 \n"
                                                     "  08 09 10 11 \n"},
                                           PrintCase{"HoleFirst", HoleIn(0),
                                                     "PUZZLEORVEL: CHEAT:\n"
                                                     "  11 01 02 03 \n"
                                                     "  04 05 06 07 \n"
                                                     "  08 09 10 00 \n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
