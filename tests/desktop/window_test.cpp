// photoorvel in a real X window (Xvfb, SDL's X11 driver) in the virtual
// handheld: keys typed into the window drive it, what the window shows is
// what the program dumped of its screen at that moment, and closing the
// window ends the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bmp.h"
#include "capture.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
using desktop::WindowPicture;

struct Step {
    const char* name;
    const char* key;       // typed into the window
    bool changesScreen;    // the screen differs from the step before
    const char* picture;   // a file the step leaves in capture/, or null
};

// In order, each from the screen the step before left.
constexpr Step kSteps[] = {
    {"viewfinder", nullptr, true, nullptr},
    {"next effect with X", "x", true, nullptr},
    {"picture with Space", "space", false, "capture/orvel-000001.bmp"},
    {"album with Tab", "Tab", true, nullptr},
    {"full view with Return", "Return", true, nullptr},
    {"page again with Return", "Return", true, nullptr},
};

// A camera that shows the same picture in every frame, so that each screen holds still.
void WriteCameraFile(const std::string& path)
{
    std::vector<std::uint8_t> frame;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            frame.push_back(static_cast<std::uint8_t>(x * 255 / 319));
            frame.push_back(static_cast<std::uint8_t>(y * 255 / 239));
            frame.push_back(static_cast<std::uint8_t>((x + y) & 0xFF));
        }
    }
    testsupport::WriteFile(path, frame);
}

bool SamePicture(const WindowPicture& window, const testsupport::Bmp& dump)
{
    return window.width == dump.width && window.height == dump.height && window.pixels == dump.pixels;
}

class PhotoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x_.name().empty()) << "Xvfb did not start";
        namespace fs = std::filesystem;
        for (const char* folder : {"capture", "screendump", "data"})
            fs::create_directory(dir_ / folder);
        for (const char* file : {"splash.png", "keys.png", "osd.bmp"})
            fs::copy_file(std::string(ORVEL_DATA_DIR) + "/" + file, dir_ / (std::string("data/") + file));
        WriteCameraFile(dir_ / "camera.raw");
    }

    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    void Start()
    {
        std::vector<std::string> environment = {
            "DISPLAY=" + x_.name(),
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "LD_PRELOAD=" ORVEL_SIM_LIBRARY,
            "ORVEL_SIM_CAMERA=" + dir_ / "camera.raw",
            "ORVEL_SIM_LOG=" + dir_ / "sim.log",
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
            "PATH=/usr/bin:/bin",
        };
        std::vector<char*> pointers;
        for (std::string& entry : environment)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
        const std::string output = dir_ / "stdout";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* arguments[] = {const_cast<char*>(PHOTOORVEL_PROGRAM), nullptr};
        ASSERT_EQ(posix_spawn(&child_, PHOTOORVEL_PROGRAM, &actions, nullptr, arguments, pointers.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    testsupport::Bmp NewestDump() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "screendump"))
            names.push_back(entry.path().string());
        if (names.empty())
            return {};
        return testsupport::LoadBmp(*std::max_element(names.begin(), names.end()));
    }

    // Waits until the window holds still on the screen the program dumped
    // last, and that screen is not `before` (when it must change); then returns it.
    WindowPicture SettledWindow(const std::string& window, const WindowPicture* before)
    {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        WindowPicture previous;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(300ms);
            WindowPicture shown = x_.Capture(window, dir_ / "window.xwd");
            const bool still = shown.width > 0 && shown.pixels == previous.pixels;
            const bool changed = before == nullptr || shown.pixels != before->pixels;
            if (still && changed && SamePicture(shown, NewestDump()))
                return shown;
            previous = std::move(shown);
        }
        return {};
    }

    // The exit status once the program has ended within `seconds`; -1 otherwise.
    int WaitForExit(int seconds)
    {
        int status = 0;
        for (int tries = 0; tries < seconds * 20; ++tries) {
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    desktop::XDisplay x_;
    testsupport::ScratchDir dir_;
    pid_t child_ = -1;
};

TEST_F(PhotoWindow, KeysDriveTheWindowItShowsTheScreenDumpAndClosingItEndsTheProgram)
{
    Start();
    const std::string window = x_.FindWindow("photoorvel", 20);
    ASSERT_FALSE(window.empty()) << "no photoorvel window";
    // The start images take five seconds; capture mode then opens the camera and reads frames.
    for (int tries = 0; tries < 300 && testsupport::CountEvents(testsupport::SimLogEvents(dir_ / "sim.log"),
                                                                  "video0 read") < 10;
         ++tries)
        std::this_thread::sleep_for(50ms);

    WindowPicture before;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        if (step.key != nullptr) {
            ASSERT_TRUE(x_.Key(window, step.key));
        }
        WindowPicture shown = SettledWindow(window, step.changesScreen ? &before : nullptr);
        ASSERT_EQ(shown.width, 320) << "the window never held still on the program's last screen dump";
        if (step.picture != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(dir_ / step.picture));
        }
        before = std::move(shown);
    }

    ASSERT_TRUE(x_.Close(window));
    EXPECT_EQ(WaitForExit(10), 0);
    // The program's last screen is the blank one it shows as it ends.
    const testsupport::Bmp last = NewestDump();
    ASSERT_EQ(last.width, 320);
    EXPECT_TRUE(std::all_of(last.pixels.begin(), last.pixels.end(), [](std::uint32_t p) { return p == 0; }));
}

}  // namespace

