// The scripted tours that `./orvel run` plays without a display, run as the
// command runs them (tools/run-tour), with their screens recorded as PNG.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "capture.h"

namespace {

namespace fs = std::filesystem;

// The last board the game printed.
std::string LastBoard(const std::string& output)
{
    const std::size_t at = output.rfind("PUZZLEORVEL: CHEAT:\n");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at + 60) - at);
}

TEST(PuzzleTour, IsSolvedAndEveryPressHasItsRecordedScreen)
{
    testsupport::ScratchDir dir;
    // A sanitizer build of the game runs with the preloads ahead of its runtime; SDL keeps
    // allocations to the end of the process on purpose.
    const std::string command = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 BUILD=" ORVEL_BUILD_DIR
                                " " ORVEL_SOURCE_DIR "/tools/run-tour puzzle " + dir / "work" +
                                " " + dir / "screens" + " scripted > " + dir / "output";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(LastBoard(testsupport::ReadFile(dir / "output")), "PUZZLEORVEL: CHEAT:\n"
                                                               "  00 01 02 03 \n"
                                                               "  04 05 06 07 \n"
                                                               "  08 09 10 11 ");
    // tools/puzzle-tour.script presses 20 buttons; each press keeps the screen showing then.
    int presses = 0;
    for (const auto& entry : fs::directory_iterator(dir / "screens")) {
        const std::string name = entry.path().filename();
        if (name.rfind("press-", 0) != 0)
            continue;
        ++presses;
        SDL_Surface* picture = IMG_Load(entry.path().c_str());
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->w, 320) << name;
        EXPECT_EQ(picture->h, 240) << name;
        SDL_FreeSurface(picture);
    }
    EXPECT_EQ(presses, 20);
    EXPECT_TRUE(fs::exists(dir / "screens/press-020-button-08.png"));
}

}  // namespace
