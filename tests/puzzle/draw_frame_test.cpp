// The drawn screen for a known frame and board: tiles from their home areas,
// black seams and edge, the black hole, the white ring of the marked cell.
#include <gtest/gtest.h>

#include "board_layout.h"
#include "draw.h"
#include "puzzle_screen.h"

namespace {

using puzzle_test::FramePixel;
using puzzle_test::Layout;
using puzzle_test::Pixel;

constexpr std::uint32_t kBlack = 0;

// What the screen shows at (x, y), worked out from the screen's side.
std::uint32_t Expected(const Layout& layout, int marked, int x, int y)
{
    const int cell = y / 80 * 4 + x / 80;
    const int inX = x % 80;
    const int inY = y % 80;
    if (inX == 0 || inY == 0 || inX == 79 || inY == 79)
        return cell == marked ? kWhite : kBlack;
    const int tile = layout[cell];
    if (tile == kHole)
        return kBlack;
    return FramePixel(tile % 4 * 80 + inX, tile / 4 * 80 + inY);
}

struct DrawCase {
    const char* name;
    Layout layout;
    int offset;
    int marked;
    int offsetAfter;
};

void PrintTo(const DrawCase& c, std::ostream* out)
{
    *out << c.name;
}

class DrawFrameTest : public puzzle_test::CameraTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawFrameTest, DrawsEveryPixelOfTheBoard)
{
    const DrawCase c = GetParam();
    OpenCamera();
    puzzle_test::SetLayout(c.layout);
    move_offset = c.offset;
    puzzle_test::FillScreen(0x00123456);
    const int before = FramesRead();

    Puzzle_DrawFrame(camera);

    EXPECT_EQ(FramesRead(), before + 1);
    EXPECT_EQ(move_offset, c.offsetAfter);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), Expected(c.layout, c.marked, x, y)) << "at (" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DrawFrameTest,
    ::testing::Values(DrawCase{"SolvedMarksTheHole", puzzle_test::kSolved, 0, 11, 0},
                      // The mark reaches back over the end of the row above.
                      DrawCase{"ScrambledMarksAcrossTheRowEnd", {5, 10, 0, 3, 11, 1, 9, 7, 2, 6, 4, 8}, -1, 3, -1},
                      DrawCase{"MarkBelowTheHole", puzzle_test::HoleIn(0), +4, 4, +4},
                      // A mark off the board returns to the hole.
                      DrawCase{"MarkOffTheBoardReturnsToTheHole", puzzle_test::kSolved, +1, 11, 0},
                      DrawCase{"MarkAboveTheTopRow", puzzle_test::HoleIn(2), -4, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
