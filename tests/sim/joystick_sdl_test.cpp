// The virtual joystick as an unmodified SDL program sees it, headless: a
// small SDL program run in the virtual handheld with the dummy video driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "capture.h"

// The test process's environment, walked by RunProbe to build the probe's own environment.
extern char** environ;

namespace {

// Each test spawns the probe once and checks what it printed to standard output and what the
// simulator logged under the scratch folder.
class SdlJoystickTest : public ::testing::Test {
protected:
    // Runs the probe with `script` as the joystick's script (none when empty)
    // and returns the lines it printed.
    std::vector<std::string> RunProbe(const std::string& script, int passes = 500)
    {
        // Copies the parent's environment and drops every ORVEL_SIM_, SDL_ and LD_PRELOAD entry,
        // so the probe sees only the settings added below. rfind with position 0 is a prefix test.
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (entry.rfind("ORVEL_SIM_", 0) != 0 && entry.rfind("SDL_", 0) != 0 && entry.rfind("LD_PRELOAD=", 0) != 0)
                environment.push_back(entry);
        }
        // The probe is run with the simulator preloaded, so its device calls reach the virtual
        // handheld.
        environment.push_back(std::string("LD_PRELOAD=") + ORVEL_SIM_LIBRARY);
        // The dummy driver lets SDL start its video without a display.
        environment.push_back("SDL_VIDEODRIVER=dummy");
        environment.push_back("ORVEL_SIM_FPS=0");
        environment.push_back("ORVEL_SIM_LOG=" + dir_ / "sim.log");
        // With an empty script, ORVEL_SIM_JOYSTICK is left out entirely, which
        // NoJoystickWithoutAScript relies on to get no joystick.
        if (!script.empty()) {
            testsupport::WriteFile(dir_ / "script", std::vector<std::uint8_t>(script.begin(), script.end()));
            environment.push_back("ORVEL_SIM_JOYSTICK=" + dir_ / "script");
        }
        // The pointers point into `environment`'s strings, so that vector must outlive
        // posix_spawn. The list must end with a null pointer.
        std::vector<char*> pointers;
        for (std::string& entry : environment)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);

        const std::string output = dir_ / "out";
        const std::string passCount = std::to_string(passes);
        // The probe's arguments are its own path and the number of passes. The const_cast only
        // fits the char* array that posix_spawn takes.
        char* arguments[] = {const_cast<char*>(ORVEL_SDL_PROBE), const_cast<char*>(passCount.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes to `out`, which is created or truncated first.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = -1;
        // posix_spawn returns an error number rather than setting errno, so it is compared with 0.
        const int spawned = posix_spawn(&child, ORVEL_SDL_PROBE, &actions, nullptr, arguments, pointers.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = -1;
        waitpid(child, &status, 0);
        // Any exit other than a normal one with status 0 fails the test. The raw status is printed
        // to help diagnose it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        // The output is read only after waitpid, once the probe has written all of it.
        std::vector<std::string> lines;
        std::istringstream text(testsupport::ReadFile(output));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // The button events alone, without their frame count and ticks.
    static std::vector<std::string> Buttons(const std::vector<std::string>& lines)
    {
        // Keeps the lines that begin with "down " or "up " and cuts each one before " frame". A
        // line without " frame" is kept whole, because find gives npos.
        std::vector<std::string> buttons;
        for (const std::string& line : lines) {
            if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0)
                buttons.push_back(line.substr(0, line.find(" frame")));
        }
        return buttons;
    }

    testsupport::ScratchDir dir_;
};

TEST_F(SdlJoystickTest, IsJoystickZeroWithNineteenButtonsAndDeliversTheScriptInOrder)
{
    const auto lines = RunProbe("# a short session\n"
                                "at 0 press 13\n"
                                "\n"
                                "after 10 down 3   # held\n"
                                "after 10 press 18\n"
                                "after 10 up 3\n"
                                "after 10 press 8\n");
    // Checked first, because lines[0] and lines[1] are indexed below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "joysticks 1");
    EXPECT_EQ(lines[1], "joystick Orvel virtual joystick buttons 19");
    // A press yields a down and then an up. "down 3" stays held until its own up line, after the
    // press of 18.
    EXPECT_EQ(Buttons(lines), (std::vector<std::string>{"down 13", "up 13", "down 3", "down 18", "up 18", "up 3",
                                                        "down 8", "up 8"}));
    const auto log = testsupport::SimLogEvents(dir_ / "sim.log");
    EXPECT_EQ(testsupport::CountEvents(log, "js0 press 13"), 1);
    EXPECT_EQ(testsupport::CountEvents(log, "js0 down 3"), 1);
    EXPECT_EQ(testsupport::CountEvents(log, "js0 up 3"), 1);
}

// Each down line is cut before " ticks", so its frame number stays. The line "frame 3" is read
// only after frame 5, so its button comes at frame 5 too.
TEST_F(SdlJoystickTest, FrameLinesWaitForTheCamerasFrames)
{
    const auto lines = RunProbe("frame 5 press 10\n"
                                "frame 3 press 11\n"  // already due once the line before has been read
                                "frame 12 press 8\n");
    std::vector<std::string> downs;
    for (const std::string& line : lines) {
        if (line.rfind("down ", 0) == 0)
            downs.push_back(line.substr(0, line.find(" ticks")));
    }
    EXPECT_EQ(downs, (std::vector<std::string>{"down 10 frame 5", "down 11 frame 5", "down 8 frame 12"}));
}

TEST_F(SdlJoystickTest, NoJoystickWithoutAScript)
{
    // The probe must print exactly this one line, with no button lines at all.
    EXPECT_EQ(RunProbe(""), (std::vector<std::string>{"joysticks 0"}));
}

}  // namespace
