// puzzleorvel as a process in the virtual handheld, played from a joystick script.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "capture.h"
#include "handheld.h"

namespace {

// Each test runs the program as its own process, with the joystick script, the simulator's log and
// any camera file kept in one scratch directory.
class PuzzleRun : public ::testing::Test {
protected:
    // Writes the script and appends, after the caller's own settings, the simulator settings every
    // run needs. It then runs the program from the scratch directory and returns its status, its
    // output and whether it timed out.
    testsupport::ProgramRun Run(const std::string& script, const std::string& camera,
                                std::vector<std::string> settings = {})
    {
        testsupport::WriteFile(dir_ / "script", std::vector<std::uint8_t>(script.begin(), script.end()));
        settings.insert(settings.end(), {"ORVEL_SIM_JOYSTICK=" + dir_ / "script", "ORVEL_SIM_LOG=" + dir_ / "sim.log",
                                         "ORVEL_SIM_CAMERA=" + camera, "ORVEL_SIM_FPS=0"});
        return testsupport::RunInHandheld(PUZZLEORVEL_PROGRAM, ORVEL_SIM_LIBRARY, dir_.path(), settings);
    }

    // A camera of one mid-grey colour: its calibration takes a single frame.
    std::string GreyCamera()
    {
        // 230400 bytes is one 320x240 frame at 3 bytes a pixel, with every byte 128.
        testsupport::WriteFile(dir_ / "grey.raw", std::vector<std::uint8_t>(230400, 128));
        return dir_ / "grey.raw";
    }

    std::vector<std::string> SimEvents() const { return testsupport::SimLogEvents(dir_ / "sim.log"); }

    testsupport::ScratchDir dir_;
};

// The three rows under each "PUZZLEORVEL: CHEAT:" line.
std::vector<std::string> BoardPrints(const std::string& output)
{
    // Splits the output into lines. After each exact header line, the next three lines (or fewer
    // at the end of the output) form one board, and those lines are not scanned for headers again.
    std::vector<std::string> boards;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line != "PUZZLEORVEL: CHEAT:")
            continue;
        std::string board;
        for (int row = 0; row < 3 && std::getline(lines, line); ++row)
            board += line + "\n";
        boards.push_back(board);
    }
    return boards;
}

TEST_F(PuzzleRun, PlaysFromTheJoystickAndEndsAfterOneMoreFrame)
{
    // Button 9 prints the board at frames 3, 4 and 7. That gives three boards: the shuffled start,
    // the board after the cheat, and the board after two slides.
    const testsupport::ProgramRun run = Run("frame 3 press 9\n"
                                            // The cheat: up, 13, right three times, 12.
                                            "frame 3 press 0\nframe 3 press 13\n"
                                            "frame 3 press 6\nframe 3 press 6\nframe 3 press 6\n"
                                            "frame 3 press 12\nframe 4 press 9\n"
                                            // Left and slide, up and slide.
                                            "frame 5 press 2\nframe 5 press 18\nframe 6 press 0\nframe 6 press 18\n"
                                            "frame 7 press 9\n"
                                            "frame 10 press 8\n",
                                            GreyCamera());
    // Checked first, so a run that hung stops the test before its status and output are compared.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("PUZZLEORVEL: Opened camera device\n"), std::string::npos);

    const std::vector<std::string> boards = BoardPrints(run.output);
    ASSERT_EQ(boards.size(), 3u) << run.output;
    // The first board is shuffled, so only its contents are checked. With spaces and newlines
    // removed it is a run of two-digit numbers, which once sorted must be 00 to 11, each once.
    std::string numbers = boards[0];
    std::erase_if(numbers, [](char c) { return c == ' ' || c == '\n'; });
    std::vector<std::string> shuffled;
    // The condition i + 1 < size stops at the last whole pair, so a stray odd character is dropped
    // rather than read past.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        shuffled.push_back(numbers.substr(i, 2));
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                                  "11"}));
    EXPECT_EQ(boards[1], "  00 01 02 03 \n  04 05 06 07 \n  08 09 10 11 \n");
    // From the solved board the hole is in cell 11. Left marks cell 10, and the slide moves tile
    // 10 into cell 11. Up from the hole, now in cell 10, marks cell 6, and tile 6 slides down into
    // cell 10, leaving the hole, printed as 11, in cell 6.
    EXPECT_EQ(boards[2], "  00 01 02 03 \n  04 05 11 07 \n  08 09 06 10 \n");

    // Button 8 came with frame 10; one more frame was read, then the camera closed.
    const std::vector<std::string> events = SimEvents();
    EXPECT_EQ(testsupport::CountEvents(events, "video0 read"), 11);
    EXPECT_EQ(events.back(), "video0 close");
}

TEST_F(PuzzleRun, WithoutACameraItSaysSoAndEndsWithStatusZero)
{
    // An empty script and no camera: the program still exits with status 0 and never reads a
    // frame.
    const testsupport::ProgramRun run = Run("", "none");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::string message = "PUZZLEORVEL: Could not open video device\n";
    ASSERT_GE(run.output.size(), message.size());
    // Compares the tail of the output, so the message must be the last thing printed.
    EXPECT_EQ(run.output.substr(run.output.size() - message.size()), message);
    EXPECT_EQ(testsupport::CountEvents(SimEvents(), "video0 read"), 0);
}

TEST_F(PuzzleRun, WithoutAVideoModeItEndsWithAFailure)
{
    // An unknown SDL video driver makes setting the video mode fail. The only output is SDL's
    // message and the simulator logs no video0 event, so the camera is never touched on this path.
    const testsupport::ProgramRun run = Run("", GreyCamera(), {"SDL_VIDEODRIVER=no-such-driver"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output, "SDL_SetVideoMode screen not initialised.\n");
    EXPECT_EQ(testsupport::CountEvents(SimEvents(), "video0"), 0);
}

}  // namespace
