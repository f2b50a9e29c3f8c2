// Every button's effect on the mark, the cheat sum and the board.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board_layout.h"
#include "capture.h"
#include "game.h"

namespace {

using puzzle_test::CurrentLayout;
using puzzle_test::HoleIn;

// One row of the table: the button pressed, the move_offset and cheat_sum expected after it, and
// whether PressButton should return true.
struct ButtonCase {
    int button;
    int offset;  // from +1
    int sum;     // from 20
    bool quits = false;
};

void PrintTo(const ButtonCase& c, std::ostream* out)
{
    *out << "button " << c.button;
}

class ButtonTest : public ::testing::TestWithParam<ButtonCase> {
protected:
    void SetUp() override
    {
        puzzle_test::SetLayout(HoleIn(5));
        move_offset = +1;
        cheat_sum = 20;
    }
};

TEST_P(ButtonTest, SetsTheMarkAndTheCheatSum)
{
    bool quits = false;
    // The lambda keeps PressButton's result while everything it prints is captured, so the last
    // check can tell which buttons print.
    const std::string printed = testsupport::CaptureStdout([&] { quits = PressButton(GetParam().button); });
    EXPECT_EQ(move_offset, GetParam().offset);
    EXPECT_EQ(cheat_sum, GetParam().sum);
    EXPECT_EQ(quits, GetParam().quits);
    // Buttons 12 and 18, shuffle and slide, are left out of the table, so the board must stay
    // exactly as SetUp left it.
    EXPECT_EQ(CurrentLayout(), HoleIn(5));
    EXPECT_EQ(printed.empty(), GetParam().button != kButtonPrintBoard);
}

// From a sum of 20, button 0 gives 0, and buttons 2, 6 and 13 add their own number, giving 22, 26
// and 33. Button 4 only moves the mark and button 8 only asks to quit. For button 6 the expected
// +1 is also the starting offset, so that row checks its sum alone.
INSTANTIATE_TEST_SUITE_P(Table, ButtonTest,
                         ::testing::Values(ButtonCase{0, -4, 0}, ButtonCase{2, -1, 22}, ButtonCase{4, +4, 20},
                                           ButtonCase{6, +1, 26}, ButtonCase{8, +1, 20, true},
                                           ButtonCase{9, +1, 20}, ButtonCase{13, +1, 33}, ButtonCase{1, +1, 20},
                                           ButtonCase{3, +1, 20}, ButtonCase{5, +1, 20}, ButtonCase{7, +1, 20},
                                           ButtonCase{10, +1, 20}, ButtonCase{11, +1, 20}, ButtonCase{14, +1, 20},
                                           ButtonCase{15, +1, 20}, ButtonCase{16, +1, 20}, ButtonCase{17, +1, 20}),
                         [](const auto& info) { return "button" + std::to_string(info.param.button); });

TEST_F(ButtonTest, SlideMovesTheMarkedTileAndMarksTheHole)
{
    PressButton(kButtonSlide);
    // The mark is cell 5 + 1 = 6. Its tile 6 moves into cell 5, the hole takes cell 6, and the
    // offset drops to 0 so the mark rests on the new hole.
    EXPECT_EQ(CurrentLayout(), (puzzle_test::Layout{0, 1, 2, 3, 4, 6, 11, 7, 8, 9, 10, 5}));
    EXPECT_EQ(move_offset, 0);
    EXPECT_EQ(cheat_sum, 20);
}

TEST_F(ButtonTest, ShuffleCountsItsOwnTwelveBeforeItCompares)
{
    // One press short of the target: the press adds its 12 first, lands exactly on kCheatTarget,
    // and the board comes back solved.
    cheat_sum = kCheatTarget - kButtonShuffle;
    PressButton(kButtonShuffle);
    EXPECT_EQ(CurrentLayout(), puzzle_test::kSolved);
    EXPECT_EQ(cheat_sum, kCheatTarget);

    // Once past the target the sum keeps growing, and each press shuffles.
    std::srand(3);
    // The seed set just before makes this shuffle the same on every run, so whether its layout
    // differs from the solved one is not left to chance.
    PressButton(kButtonShuffle);
    EXPECT_EQ(cheat_sum, kCheatTarget + kButtonShuffle);
    EXPECT_NE(CurrentLayout(), puzzle_test::kSolved);
}

}  // namespace
