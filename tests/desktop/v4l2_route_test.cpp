// The camera layer as on a desktop with a webcam: the program's V4L1 requests
// go through the desktop's V4L1 compatibility library (preloaded ahead of the
// virtual handheld), which speaks V4L2 to the virtual camera through syscall().
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "orvel.h"

namespace {

constexpr std::size_t kFrameBytes = 320 * 240 * 3;

// Frame n holds byte (i * 7 + n * 101) mod 256 at position i: no two frames
// alike, nor any byte a neighbour's copy, so a converted or reordered frame shows.
std::vector<std::uint8_t> Frames(int count)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < count; ++n) {
        for (std::size_t i = 0; i < kFrameBytes; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i * 7 + std::size_t(n) * 101));
    }
    return bytes;
}

class DesktopRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* preload = std::getenv("LD_PRELOAD");
        ASSERT_TRUE(preload != nullptr && std::strstr(preload, "v4l1compat") != nullptr &&
                    std::strstr(preload, "orvel-sim") != nullptr)
            << "run with the V4L1 compatibility library and the virtual handheld preloaded (ctest does)";
        setenv("ORVEL_SIM_CAMERA_API", "v4l2", 1);
        setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
        setenv("ORVEL_SIM_FPS", "0", 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
    }

    void TearDown() override
    {
        for (const char* name : {"ORVEL_SIM_CAMERA_API", "ORVEL_SIM_LOG", "ORVEL_SIM_FPS", "ORVEL_SIM_CAMERA"})
            unsetenv(name);
    }

    Orvel_Device* Open(int width, int height, std::string* printed = nullptr)
    {
        Orvel_Device* device = nullptr;
        const std::string text = testsupport::CaptureStdout(
            [&] { device = Orvel_Open("/dev/video0", width, height, 24, VIDEO_PALETTE_RGB24); });
        if (printed != nullptr)
            *printed = text;
        return device;
    }

    std::vector<std::string> Events() const { return testsupport::SimLogEvents(log_); }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
};

TEST_F(DesktopRoute, FramesOfTheV4l2CameraArriveInTheBufferByteForByte)
{
    const std::vector<std::uint8_t> frames = Frames(3);
    testsupport::WriteFile(dir_ / "frames.raw", frames);
    setenv("ORVEL_SIM_CAMERA", (dir_ / "frames.raw").c_str(), 1);

    Orvel_Device* device = Open(320, 240);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->window.width, 320u);
    EXPECT_EQ(device->window.height, 240u);
    EXPECT_EQ(device->picture.depth, 24);
    EXPECT_EQ(device->picture.palette, VIDEO_PALETTE_RGB24);
    // The V4L1 24-bit palette reaches the device as a 24-bit V4L2 format, so
    // no conversion stands between the camera's bytes and the buffer.
    EXPECT_EQ(testsupport::CountEvents(Events(), "video0 VIDIOC_S_FMT 320x240 BGR3"), 1);

    // The calibration has read some frames; the file goes on from there, in order.
    const int already = testsupport::CountEvents(Events(), "video0 read");
    for (int read = 0; read < 4; ++read) {
        SCOPED_TRACE("read " + std::to_string(read));
        ASSERT_EQ(Orvel_ReadFrame(device), static_cast<int>(kFrameBytes));
        const std::size_t frame = std::size_t(already + read) % 3;
        EXPECT_EQ(0, std::memcmp(device->buffer, frames.data() + frame * kFrameBytes, kFrameBytes));
    }
    Orvel_Close(device);
}

TEST_F(DesktopRoute, BrightnessStepsReachTheV4l2BrightnessControl)
{
    Orvel_Device* device = Open(320, 240);
    ASSERT_NE(device, nullptr);
    for (int step = 0; step < 3; ++step) {
        Orvel_ReadFrame(device);
        Orvel_AdjustBrightness(device);
    }
    const std::vector<std::string> events = Events();
    std::string last;
    for (const std::string& event : events) {
        if (event.rfind("video0 VIDIOC_S_CTRL brightness=", 0) == 0)
            last = event;
    }
    EXPECT_EQ(last, "video0 VIDIOC_S_CTRL brightness=" + std::to_string(device->picture.brightness));
    Orvel_Close(device);
}

struct SizeCase {
    const char* name;
    int width;
    int height;
    bool opens;
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DesktopRouteSizes : public DesktopRoute, public ::testing::WithParamInterface<SizeCase> {};

// The library learns the limits from the V4L2 camera (160x120 to 640x480) and
// reports them as the V4L1 capability the camera layer checks.
TEST_P(DesktopRouteSizes, LimitsComeFromTheV4l2Camera)
{
    const SizeCase& size = GetParam();
    std::string printed;
    Orvel_Device* device = Open(size.width, size.height, &printed);
    EXPECT_EQ(device != nullptr, size.opens) << printed;
    if (!size.opens) {
        EXPECT_NE(printed.find("ORVEL: Invalid resolution!\n"), std::string::npos) << printed;
    }
    if (device != nullptr) {
        EXPECT_EQ(device->window.width, static_cast<std::uint32_t>(size.width));
        Orvel_Close(device);
    }
}

constexpr SizeCase kSizes[] = {
    {"Largest", 640, 480, true},
    {"Smallest", 160, 120, true},
    {"OneWiderThanLargest", 641, 480, false},
    {"OneLowerThanSmallest", 160, 119, false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopRouteSizes, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

}  // namespace
