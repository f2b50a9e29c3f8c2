// Opening the camera: the messages, every failure path and the size limits.
#include "camera_fixture.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using OpenTest = CameraFixture;

// The first three messages of every open that gets past opening the node. Later tests append the
// messages of each path to them.
const std::string kOpeningLines =
    "ORVEL: Allocating size for Orvel_Device\n"
    "ORVEL: Opening /dev/video0\n"
    "ORVEL: Checking for valid v4l device and loading values for /dev/video0\n";

// The missing path fails with the system's error text right after "Opening", and the descriptor
// count before and after shows that nothing stays open.
TEST_F(OpenTest, MissingNodeReportsTheSystemErrorAndLeavesNothingOpen)
{
    const int before = testsupport::OpenDescriptorCount();
    std::string printed;
    EXPECT_EQ(Open("/nonexistent/video9", 320, 240, 24, 4, &printed), nullptr);
    EXPECT_EQ(printed,
              "ORVEL: Allocating size for Orvel_Device\n"
              "ORVEL: Opening /nonexistent/video9\n"
              "ORVEL: Unable to open /nonexistent/video9: No such file or directory\n");
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

// /dev/null opens but answers no video request. The test asks for the error text the same way, so
// the expected message matches on either kind of host.
TEST_F(OpenTest, NodeThatAnswersNoRequestIsNotAVideoDevice)
{
    const int before = testsupport::OpenDescriptorCount();
    std::string printed;
    EXPECT_EQ(Open("/dev/null", 320, 240, 24, 4, &printed), nullptr);
    // The system's answer to a request it does not know: ENOTTY from a kernel,
    // ENOSYS from a user-mode emulator.
    const int null = open("/dev/null", O_RDONLY);
    video_capability capability{};
    ASSERT_EQ(ioctl(null, VIDIOCGCAP, &capability), -1);
    const std::string answer = std::strerror(errno);
    close(null);
    EXPECT_EQ(printed, "ORVEL: Allocating size for Orvel_Device\n"
                       "ORVEL: Opening /dev/null\n"
                       "ORVEL: Checking for valid v4l device and loading values for /dev/null\n"
                       "ORVEL: /dev/null not a v4l device: " +
                           answer + "\n");
    EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
}

// ORVEL_SIM_CAMERA=none makes /dev/video0 absent, so open fails with ENOENT.
TEST_F(OpenTest, UnpluggedCameraCannotBeOpened)
{
    setenv("ORVEL_SIM_CAMERA", "none", 1);
    std::string printed;
    EXPECT_EQ(OpenDefault(&printed), nullptr);
    EXPECT_NE(printed.find("ORVEL: Unable to open /dev/video0: No such file or directory\n"), std::string::npos);
}

TEST_F(OpenTest, DefaultOpenSetsTheFormatAndReadsWholeFrames)
{
    std::string printed;
    Orvel_Device* camera = OpenDefault(&printed);
    ASSERT_NE(camera, nullptr);
    // rfind(..., 0) == 0 checks that printed starts with these lines, so any later messages are
    // not compared.
    EXPECT_EQ(printed.rfind(kOpeningLines + "ORVEL: Setting resolution /dev/video0\n"
                                            "ORVEL: Going to allocate data...\n"
                                            "ORVEL: Recalculate brightness\n",
                            0),
              0u)
        << printed;
    EXPECT_EQ(camera->window.width, 320u);
    EXPECT_EQ(camera->window.height, 240u);
    EXPECT_EQ(camera->picture.depth, 24);
    EXPECT_EQ(camera->picture.palette, VIDEO_PALETTE_RGB24);
    EXPECT_EQ(camera->bufferSize, 230400u);
    EXPECT_EQ(Orvel_ReadFrame(camera), 230400);

    // The requests go out in their documented order.
    const std::vector<std::string> events = Events();
    // events[0] is not checked. The requests from 1 on must come in this order: capability, window
    // and picture reads, window and picture sets, then one whole-frame read.
    ASSERT_GE(events.size(), 7u);
    EXPECT_EQ(events[1], "video0 VIDIOCGCAP");
    EXPECT_EQ(events[2].rfind("video0 VIDIOCGWIN", 0), 0u);
    EXPECT_EQ(events[3], "video0 VIDIOCGPICT");
    EXPECT_EQ(events[4], "video0 VIDIOCSWIN 320x240");
    EXPECT_EQ(events[5].rfind("video0 VIDIOCSPICT", 0), 0u);
    EXPECT_EQ(events[6], "video0 read 230400 -> 230400");
    Orvel_Close(camera);
    // Orvel_Close ends with the device's close as the last logged event.
    EXPECT_EQ(Events().back(), "video0 close");
}

// All zeros skip setting the resolution altogether. The buffer is sized from the device's own
// 352x288 window at 3 bytes a pixel, which is 304128 bytes.
TEST_F(OpenTest, AllZeroOpenKeepsTheDevicesFormat)
{
    std::string printed;
    Orvel_Device* camera = Open("/dev/video0", 0, 0, 0, 0, &printed);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(printed.find("Setting resolution"), std::string::npos);
    EXPECT_EQ(Count("video0 VIDIOCSWIN"), 0);
    // Sized from the window and picture the device reported (352x288 at 24 bits).
    EXPECT_EQ(camera->bufferSize, std::size_t{camera->window.width} * camera->window.height * 3);
    EXPECT_EQ(camera->window.width, 352u);
    Orvel_Close(camera);
}

struct SizeCase {
    int width, height;
    bool accepted;
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << (c.accepted ? " accepted" : " refused");
}

class OpenSizeTest : public CameraFixture, public ::testing::WithParamInterface<SizeCase> {};

// An accepted size reads width * height * 3 bytes, for example 160x120 gives 57600. A refused size
// prints "Invalid resolution!", never sends a window and closes the device.
TEST_P(OpenSizeTest, LimitsAreInclusiveAndNothingBeyondReachesTheDevice)
{
    const SizeCase size = GetParam();
    std::string printed;
    Orvel_Device* camera = Open("/dev/video0", size.width, size.height, 24, 4, &printed);
    if (size.accepted) {
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(Orvel_ReadFrame(camera), size.width * size.height * 3);
        Orvel_Close(camera);
    } else {
        EXPECT_EQ(camera, nullptr);
        EXPECT_NE(printed.find("ORVEL: Setting resolution /dev/video0\nORVEL: Invalid resolution!\n"),
                  std::string::npos);
        EXPECT_EQ(Count("video0 VIDIOCSWIN"), 0);
        EXPECT_EQ(Events().back(), "video0 close");
    }
}

// Widths from 160 to 640 and heights from 120 to 480 are accepted, including both ends. One pixel
// beyond either end in either dimension is refused.
INSTANTIATE_TEST_SUITE_P(Limits, OpenSizeTest,
                         ::testing::Values(SizeCase{640, 480, true}, SizeCase{160, 120, true},
                                           SizeCase{641, 480, false}, SizeCase{640, 481, false},
                                           SizeCase{159, 120, false}, SizeCase{160, 119, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(OpenTest, RefusedPictureSettingsFailSilentlyAndCloseTheDevice)
{
    std::string printed;
    // Depth 24 with the 16-bit palette: the driver refuses the pair.
    EXPECT_EQ(Open("/dev/video0", 320, 240, 24, VIDEO_PALETTE_RGB565, &printed), nullptr);
    // Nothing is printed after "Setting resolution": the refusal gives no message of its own.
    EXPECT_EQ(printed, kOpeningLines + "ORVEL: Setting resolution /dev/video0\n");
    const std::vector<std::string> events = Events();
    ASSERT_GE(events.size(), 3u);
    // The last three events are the refused picture set, a picture read that brings the handle
    // back to the device's state, and the close.
    EXPECT_EQ(events[events.size() - 3], "video0 VIDIOCSPICT depth=24 palette=3 refused");
    EXPECT_EQ(events[events.size() - 2], "video0 VIDIOCGPICT");  // the handle shows the device's state again
    EXPECT_EQ(events.back(), "video0 close");
}

// A frame file that cannot be read makes the simulator behave as if no camera were plugged in, so
// open returns null.
TEST_F(OpenTest, UnreadableFrameFileActsAsAnUnpluggedCamera)
{
    setenv("ORVEL_SIM_CAMERA", (dir_ / "missing.raw").c_str(), 1);
    EXPECT_EQ(OpenDefault(), nullptr);
}

}  // namespace
