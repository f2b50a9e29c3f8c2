// The game loop on the virtual camera, driven by queued button events, and
// the whole game from the first shuffle to the black screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "board_layout.h"
#include "draw.h"
#include "game.h"
#include "puzzle_screen.h"

namespace {

using puzzle_test::CurrentLayout;
using puzzle_test::HoleIn;
using puzzle_test::Layout;
using puzzle_test::Pixel;

// move_offset and cheat_sum are globals shared by every test in the process. Each test therefore
// starts them at 0, after CameraTest has pointed the simulator at the known frame.
class GameLoopTest : public puzzle_test::CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        move_offset = 0;
        cheat_sum = 0;
    }
};

// The board before a pass, the buttons pressed in it, and the board and move_offset expected once
// the game loop has quit.
struct SequenceCase {
    const char* name;
    Layout layout;
    std::vector<int> buttons;  // one pass, before button 8
    Layout layoutAfter;
    int offsetAfter;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ButtonSequenceTest : public GameLoopTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ButtonSequenceTest, AppliesTheButtonsOfOnePassInOrder)
{
    const SequenceCase c = GetParam();
    // The loop reads and draws camera frames, so the camera must be open before it runs.
    OpenCamera();
    puzzle_test::SetLayout(c.layout);
    std::vector<int> buttons = c.buttons;
    // Quit goes last, so every button of the case is handled in the same pass before the loop
    // ends.
    buttons.push_back(kButtonQuit);
    puzzle_test::QueueButtons(buttons);
    testsupport::CaptureStdout(PlayUntilQuit);
    EXPECT_EQ(CurrentLayout(), c.layoutAfter);
    EXPECT_EQ(move_offset, c.offsetAfter);
}

// Left across the row end: with the hole in cell 4, an offset of -1 marks cell 3, and the slide
// moves tile 3 into cell 4 and the hole into cell 3. Up in the top row marks cell 2 - 4, which is
// off the board, so the slide changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Passes, ButtonSequenceTest,
    ::testing::Values(
        // Right from the hole in the last cell marks nothing; the frame marks the hole again.
        SequenceCase{"RightFromTheLastCell", HoleIn(11), {6}, HoleIn(11), 0},
        SequenceCase{"RightThenSlideFromTheLastCell", HoleIn(11), {6, 18}, HoleIn(11), 0},
        SequenceCase{"UpAndSlideInTheTopRow", HoleIn(2), {0, 18}, HoleIn(2), 0},
        SequenceCase{"LeftAndSlideAcrossTheRowEnd", HoleIn(4), {2, 18}, Layout{0, 1, 2, 11, 3, 5, 6, 7, 8, 9, 10, 4}, 0},
        SequenceCase{"SlidesInTurn", HoleIn(11), {2, 18, 0, 18, 6, 18},
                     Layout{0, 1, 2, 3, 4, 5, 7, 11, 8, 9, 6, 10}, 0},
        SequenceCase{"CheatSolves", Layout{5, 10, 0, 3, 11, 1, 9, 7, 2, 6, 4, 8}, {0, 13, 6, 6, 6, 12},
                     puzzle_test::kSolved, 0},
        // Down leaves the sum alone: it still hits the target.
        SequenceCase{"CheatWithDownBetween", HoleIn(1), {13, 4, 6, 6, 4, 6, 12}, puzzle_test::kSolved, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The hole in cell 11 is the bottom-right cell, x 240 to 319 and y 160 to 239. The corners of its
// ring are white, while x 239 is the edge of cell 10 and is not.
TEST_F(GameLoopTest, TheMarkOfAnEdgeDirectionReturnsToTheHoleOnScreen)
{
    OpenCamera();
    puzzle_test::SetLayout(HoleIn(11));
    puzzle_test::QueueButtons({kButtonRight, kButtonQuit});
    PlayUntilQuit();
    EXPECT_EQ(Pixel(240, 160), kWhite);
    EXPECT_EQ(Pixel(319, 239), kWhite);
    EXPECT_NE(Pixel(239, 160), kWhite);
}

SDL_Event ButtonEvent(int button)
{
    // Zero-initialised, so every field but the type and the button is 0.
    SDL_Event event{};
    event.jbutton.type = SDL_JOYBUTTONDOWN;
    event.jbutton.button = static_cast<Uint8>(button);
    return event;
}

SDL_Event KeyEvent(SDLKey key)
{
    SDL_Event event{};
    event.key.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event QuitEvent()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

struct QuitCase {
    const char* name;
    SDL_Event event;
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each way to end the game: the handheld's button 8, Escape on a desktop,
// closing the window.
class QuitTest : public GameLoopTest, public ::testing::WithParamInterface<QuitCase> {};

// The quit event is queued before the cheat button, yet the sum, 0 from SetUp, ends at
// kButtonCheat. So the rest of the pass is still handled, and only one frame follows.
TEST_P(QuitTest, DrawsExactlyOneMoreFrameAfterHandlingTheRestOfThePass)
{
    OpenCamera();
    const int before = FramesRead();
    puzzle_test::QueueEvent(GetParam().event);
    puzzle_test::QueueButtons({kButtonCheat});
    PlayUntilQuit();
    EXPECT_EQ(FramesRead(), before + 1);
    EXPECT_EQ(cheat_sum, kButtonCheat);
}

INSTANTIATE_TEST_SUITE_P(Events, QuitTest,
                         ::testing::Values(QuitCase{"Button8", ButtonEvent(8)},
                                           QuitCase{"Escape", KeyEvent(SDLK_ESCAPE)},
                                           QuitCase{"WindowClose", QuitEvent()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Filling the screen white first means an all-black screen afterwards was drawn by the program,
// not left over from setup.
TEST_F(GameLoopTest, WithoutACameraItSaysSoAndLeavesABlackScreen)
{
    setenv("ORVEL_SIM_CAMERA", "none", 1);
    puzzle_test::FillScreen(0x00FFFFFF);
    const std::string printed = testsupport::CaptureStdout(RunPuzzle);
    EXPECT_NE(printed.find("PUZZLEORVEL: Could not open video device\n"), std::string::npos);
    EXPECT_EQ(printed.find("PUZZLEORVEL: Opened"), std::string::npos);
    EXPECT_EQ(FramesRead(), 0);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), 0u) << "at (" << x << ", " << y << ")";
    }
}

// The value rand() gives after `draws` draws from seed `seed`.
int RandAfter(unsigned seed, int draws)
{
    // Reseeds the global generator, so any value needed from the run under test must be drawn
    // before this is called.
    std::srand(seed);
    for (int i = 0; i < draws; ++i)
        std::rand();
    return std::rand();
}

TEST_F(GameLoopTest, AGameShufflesPlaysClosesTheCameraAndBlanksTheScreen)
{
    puzzle_test::SetLayout(puzzle_test::kSolved);
    puzzle_test::QueueButtons({kButtonPrintBoard, kButtonQuit});
    // The program seeds with the time in seconds, so each second between before and after is a
    // seed it may have used.
    const auto before = static_cast<unsigned>(std::time(nullptr));
    const std::string printed = testsupport::CaptureStdout(RunPuzzle);
    const auto after = static_cast<unsigned>(std::time(nullptr));
    // Seeded with the time, then shuffled once: 45 draws from that seed.
    const int next = std::rand();
    bool shuffledOnce = false;
    for (unsigned seed = before; seed <= after; ++seed)
        shuffledOnce = shuffledOnce || next == RandAfter(seed, 45);
    EXPECT_TRUE(shuffledOnce);
    EXPECT_NE(printed.find("PUZZLEORVEL: Opened camera device\nPUZZLEORVEL: CHEAT:\n"), std::string::npos);
    // The calibration's one frame of this bright camera, the first frame, the frame after button 8.
    EXPECT_EQ(FramesRead(), 3);
    EXPECT_EQ(testsupport::SimLogEvents(log_).back(), "video0 close");
    // The game leaves the global camera null after closing it.
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(Pixel(40, 40), 0u);
    EXPECT_EQ(Pixel(0, 0), 0u);
}

}  // namespace
