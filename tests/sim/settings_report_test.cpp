// Settings and the files they name, however wrong, are reported on standard
// error and bounded; nothing is read without limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "capture.h"
#include "stderr_capture.h"

namespace {

struct ReportCase {
    const char* title;
    const char* setting;
    const char* value;       // "{dir}" stands for a folder
    const char* device;      // the node opened with the setting in force
    bool opens;
    const char* report;      // "{dir}" as above
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.title;
}

std::string Fill(std::string text, const std::string& dir)
{
    if (const auto at = text.find("{dir}"); at != std::string::npos)
        text.replace(at, 5, dir);
    return text;
}

class SettingReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(SettingReportTest, IsReportedOnStandardError)
{
    const ReportCase c = GetParam();
    const testsupport::ScratchDir dir;
    setenv("ORVEL_SIM_CAMERA", "scene", 1);
    setenv(c.setting, Fill(c.value, dir.path()).c_str(), 1);
    int fd = -1;
    const std::string report = testsupport::CaptureStderr([&] { fd = open(c.device, O_RDONLY | O_NONBLOCK); });
    unsetenv(c.setting);
    EXPECT_EQ(fd >= 0, c.opens);
    if (fd >= 0)
        close(fd);
    EXPECT_NE(report.find(Fill(c.report, dir.path()) + "\n"), std::string::npos) << report.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingReportTest,
    ::testing::Values(
        ReportCase{"FpsNotANumber", "ORVEL_SIM_FPS", "fast", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_FPS=fast is not a number of frames per second from 0 to 1000000; using the default"},
        ReportCase{"FpsNegative", "ORVEL_SIM_FPS", "-5", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_FPS=-5 is not a number of frames per second from 0 to 1000000; using the default"},
        ReportCase{"UnknownCameraFault", "ORVEL_SIM_CAMERA_FAULTS", "short-read,melt", "/dev/video0", true,
                   "orvel-sim: ORVEL_SIM_CAMERA_FAULTS=short-read,melt is not a list of short-read, read-error, "
                   "refuse-settings and zero-window; using the default"},
        ReportCase{"EndlessCameraFile", "ORVEL_SIM_CAMERA", "/dev/zero", "/dev/video0", true,
                   "orvel-sim: the camera file /dev/zero is longer than 122880000 bytes; only that much is used"},
        ReportCase{"CameraFileIsAFolder", "ORVEL_SIM_CAMERA", "{dir}", "/dev/video0", false,
                   "orvel-sim: cannot read the camera file {dir}: Is a directory"},
        ReportCase{"EndlessJoystickScript", "ORVEL_SIM_JOYSTICK", "/dev/zero", "/dev/input/js0", true,
                   "orvel-sim: the joystick script /dev/zero is longer than 1048576 bytes; only that much is used"},
        ReportCase{"JoystickScriptIsAFolder", "ORVEL_SIM_JOYSTICK", "{dir}", "/dev/input/js0", true,
                   "orvel-sim: cannot read the joystick script {dir}: Is a directory"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
