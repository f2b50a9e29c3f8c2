// Settings and the files they name, however wrong, are reported on standard
// error and bounded; nothing is read without limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture.h"
#include "stderr_capture.h"

namespace {

// One setting given a bad value: `device` is opened with it in force, `opens` says whether that
// open should succeed, and `report` must stand on standard error as a whole line.
struct ReportCase {
    const char* title;
    const char* setting;
    const char* value;       // "{dir}" stands for a folder holding an empty file, a FIFO
                             // nobody writes to and a link to /dev/zero
    const char* device;      // the node opened with the setting in force
    bool opens;
    const char* report;      // "{dir}" as above
    // Exported as ORVEL_SIM_CAMERA_API for the case; only the cases that give "v4l2" as their last
    // field leave this default.
    const char* api = "v4l1";  // the camera's interface
};

// Lets gtest name a failing case by its title instead of printing the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.title;
}

// Replaces the first "{dir}" only, which is enough here since no value or report holds two; with
// dir "/tmp/x", "{dir}/zero" becomes "/tmp/x/zero".
std::string Fill(std::string text, const std::string& dir)
{
    // 5 is the length of "{dir}".
    if (const auto at = text.find("{dir}"); at != std::string::npos)
        text.replace(at, 5, dir);
    return text;
}

class SettingReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(SettingReportTest, IsReportedOnStandardError)
{
    const ReportCase c = GetParam();
    const testsupport::ScratchDir dir;
    // Each case gets the three entries its values can name: "empty", "fifo" and the link "zero";
    // the ASSERTs end the case before the open if any cannot be made.
    testsupport::WriteFile(dir / "empty", {});
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
    // ORVEL_SIM_CAMERA is set back to "scene" on every case because a camera case overwrites it
    // below and then unsets it.
    setenv("ORVEL_SIM_CAMERA", "scene", 1);
    setenv("ORVEL_SIM_CAMERA_API", c.api, 1);
    setenv(c.setting, Fill(c.value, dir.path()).c_str(), 1);
    int fd = -1;
    // Only what is written while the device is opened is captured, so the report must come from
    // the open itself.
    const std::string report = testsupport::CaptureStderr([&] { fd = open(c.device, O_RDONLY | O_NONBLOCK); });
    // Removed again so the next case starts from the same settings.
    unsetenv(c.setting);
    unsetenv("ORVEL_SIM_CAMERA_API");
    EXPECT_EQ(fd >= 0, c.opens);
    if (fd >= 0)
        close(fd);
    // Appending "\n" makes a report that is only the start of a longer line fail; the first 300
    // bytes of what was written are shown when it does.
    EXPECT_NE(report.find(Fill(c.report, dir.path()) + "\n"), std::string::npos) << report.substr(0, 300);
}

// Each instance is named by its title through the last lambda, e.g.
// Settings/SettingReportTest.IsReportedOnStandardError/FpsNegative.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingReportTest,
    ::testing::Values(
        ReportCase{"FpsNotANumber", "ORVEL_SIM_FPS", "fast", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_FPS=fast is not a number of frames per second from 0 to 1000000; using the default"},
        ReportCase{"FpsNegative", "ORVEL_SIM_FPS", "-5", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_FPS=-5 is not a number of frames per second from 0 to 1000000; using the default"},
        ReportCase{"UnknownCameraFault", "ORVEL_SIM_CAMERA_FAULTS", "short-read,melt", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_CAMERA_FAULTS=short-read,melt is not a list of short-read, read-error, "
                   "refuse-settings, zero-window and busy; using the default"},
        ReportCase{"EndlessCameraFile", "ORVEL_SIM_CAMERA", "/dev/zero", "/dev/video0", true,
                   "orvel-sim: the camera file /dev/zero is longer than 122880000 bytes; only that much is used"},
        ReportCase{"CameraFileIsAFolder", "ORVEL_SIM_CAMERA", "{dir}", "/dev/video0", false,
                   "orvel-sim: cannot read the camera file {dir}: Is a directory"},
        ReportCase{"EndlessJoystickScript", "ORVEL_SIM_JOYSTICK", "/dev/zero", "/dev/input/js0", true,
                   "orvel-sim: the joystick script /dev/zero is longer than 1048576 bytes; only that much is used"},
        ReportCase{"JoystickScriptIsAFolder", "ORVEL_SIM_JOYSTICK", "{dir}", "/dev/input/js0", true,
                   "orvel-sim: cannot read the joystick script {dir}: Is a directory"},
        // Both camera interfaces read their file alike.
        ReportCase{"V4l2EndlessCameraFile", "ORVEL_SIM_CAMERA", "{dir}/zero", "/dev/video0", true,
                   "orvel-sim: the camera file {dir}/zero is longer than 122880000 bytes; only that much is used", "v4l2"},
        ReportCase{"V4l2CameraFileIsAFolder", "ORVEL_SIM_CAMERA", "{dir}", "/dev/video0", false,
                   "orvel-sim: cannot read the camera file {dir}: Is a directory", "v4l2"},
        ReportCase{"V4l2CameraFileMissing", "ORVEL_SIM_CAMERA", "{dir}/missing", "/dev/video0", false,
                   "orvel-sim: cannot read the camera file {dir}/missing: No such file or directory", "v4l2"},
        ReportCase{"V4l2CameraFileEmpty", "ORVEL_SIM_CAMERA", "{dir}/empty", "/dev/video0", false,
                   "orvel-sim: the camera file {dir}/empty is empty", "v4l2"},
        // A FIFO with nobody on the other side never holds the program up.
        ReportCase{"CameraFileIsAFifo", "ORVEL_SIM_CAMERA", "{dir}/fifo", "/dev/video0", false,
                   "orvel-sim: the camera file {dir}/fifo is a FIFO that nobody writes to"},
        ReportCase{"V4l2CameraFileIsAFifo", "ORVEL_SIM_CAMERA", "{dir}/fifo", "/dev/video0", false,
                   "orvel-sim: the camera file {dir}/fifo is a FIFO that nobody writes to", "v4l2"},
        ReportCase{"JoystickScriptIsAFifo", "ORVEL_SIM_JOYSTICK", "{dir}/fifo", "/dev/input/js0", true,
                   "orvel-sim: the joystick script {dir}/fifo is a FIFO that nobody writes to"},
        ReportCase{"LogIsAFifo", "ORVEL_SIM_LOG", "{dir}/fifo", "/dev/video0", true,
                   "orvel-sim: the log {dir}/fifo is a FIFO that nobody reads; its lines are dropped"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
