// The virtual camera as a program sees it through the system calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "capture.h"
#include "v4l1.h"
#include "v4l2_abi.h"

namespace {

// Each test starts with the log, the generated scene camera and an FPS setting of 0. TearDown
// closes any descriptor left in fd_ and clears the settings tests change, while SetUp sets the
// camera and rate again for the next test.
class VirtualCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
        setenv("ORVEL_SIM_FPS", "0", 1);
    }
    void TearDown() override
    {
        if (fd_ >= 0)
            close(fd_);
        for (const char* name : {"ORVEL_SIM_LOG", "ORVEL_SIM_CAMERA_API", "ORVEL_SIM_CAMERA_FAULTS"})
            unsetenv(name);
    }

    // Keeps the descriptor so TearDown can close it. Tests that close it themselves set fd_ back
    // to -1, so it is not closed twice.
    int OpenCamera(int flags = O_RDWR)
    {
        fd_ = open("/dev/video0", flags);
        return fd_;
    }

    // Sets the window, then reads the picture settings back and changes only depth, palette and
    // brightness, so the others keep the camera's values. Any refusal fails the test. The exposure
    // test halves the default brightness of 32768.
    void SetFormat(std::uint32_t width, std::uint32_t height, std::uint16_t depth, std::uint16_t palette,
                   std::uint16_t brightness = 32768)
    {
        video_window window{};
        window.width = width;
        window.height = height;
        ASSERT_EQ(ioctl(fd_, VIDIOCSWIN, &window), 0);
        video_picture picture{};
        ASSERT_EQ(ioctl(fd_, VIDIOCGPICT, &picture), 0);
        picture.depth = depth;
        picture.palette = palette;
        picture.brightness = brightness;
        ASSERT_EQ(ioctl(fd_, VIDIOCSPICT, &picture), 0);
    }

    // Reads one frame of the given size and averages its bytes, summing in double.
    double MeanOfNextFrame(std::size_t size)
    {
        std::vector<std::uint8_t> frame(size);
        EXPECT_EQ(read(fd_, frame.data(), size), static_cast<ssize_t>(size));
        return std::accumulate(frame.begin(), frame.end(), 0.0) / static_cast<double>(size);
    }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
    int fd_ = -1;
};

TEST_F(VirtualCameraTest, ReportsAWebcamsLimits)
{
    ASSERT_GE(OpenCamera(), 0);
    video_capability cap{};
    ASSERT_EQ(ioctl(fd_, VIDIOCGCAP, &cap), 0);
    // Width and height must lie between 160x120 and 640x480.
    EXPECT_EQ(cap.maxwidth, 640);
    EXPECT_EQ(cap.maxheight, 480);
    EXPECT_EQ(cap.minwidth, 160);
    EXPECT_EQ(cap.minheight, 120);
    EXPECT_NE(cap.type & 1, 0);  // captures to memory
}

TEST_F(VirtualCameraTest, RefusesWhatADriverWouldRefuse)
{
    ASSERT_GE(OpenCamera(), 0);
    video_window window{};
    window.width = 800;
    window.height = 600;
    // 800x600 is over the maximum.
    EXPECT_EQ(ioctl(fd_, VIDIOCSWIN, &window), -1);
    EXPECT_EQ(errno, EINVAL);

    video_picture picture{};
    ASSERT_EQ(ioctl(fd_, VIDIOCGPICT, &picture), 0);
    // Depth 16 does not match the 24 bits of RGB24, so the pair is refused.
    picture.depth = 16;
    picture.palette = VIDEO_PALETTE_RGB24;
    EXPECT_EQ(ioctl(fd_, VIDIOCSPICT, &picture), -1);
    EXPECT_EQ(errno, EINVAL);

    // A request number the camera does not know also fails with EINVAL.
    EXPECT_EQ(ioctl(fd_, 0x12345678ul, &picture), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(VirtualCameraTest, ServesFramesInTheChosenFormat)
{
    struct Format {
        std::uint16_t depth, palette;
    };
    for (const Format format : {Format{24, VIDEO_PALETTE_RGB24}, Format{8, VIDEO_PALETTE_GREY},
                                Format{16, VIDEO_PALETTE_RGB565}, Format{32, VIDEO_PALETTE_RGB32}}) {
        ASSERT_GE(OpenCamera(), 0);
        SetFormat(200, 150, format.depth, format.palette);
        // The buffer holds the largest frame, 640x480 at 4 bytes, so the read returns the frame's
        // own size. For RGB565 that is 200 * 150 * 16 / 8 = 60000 bytes.
        std::vector<std::uint8_t> frame(640 * 480 * 4);
        EXPECT_EQ(read(fd_, frame.data(), frame.size()), 200 * 150 * format.depth / 8) << format.palette;
        // A short read gets the start of the frame.
        EXPECT_EQ(read(fd_, frame.data(), 100), 100);
        close(fd_);
        fd_ = -1;
    }
}

TEST_F(VirtualCameraTest, SceneMovesAndBrightnessSetsItsExposure)
{
    ASSERT_GE(OpenCamera(), 0);
    SetFormat(320, 240, 24, VIDEO_PALETTE_RGB24);
    std::vector<std::uint8_t> first(230400), second(230400);
    ASSERT_EQ(read(fd_, first.data(), first.size()), 230400);
    ASSERT_EQ(read(fd_, second.data(), second.size()), 230400);
    // Consecutive frames of the scene differ.
    EXPECT_NE(first, second);

    const double normal = MeanOfNextFrame(230400);
    EXPECT_GT(normal, 130);  // brighter than the camera layer's target, so calibration shows
    // Halving brightness from 32768 to 16384 must bring the mean to between 40% and 60% of the
    // normal one.
    SetFormat(320, 240, 24, VIDEO_PALETTE_RGB24, 16384);
    const double half = MeanOfNextFrame(230400);
    EXPECT_LT(half, normal * 0.6);
    EXPECT_GT(half, normal * 0.4);
}

TEST_F(VirtualCameraTest, BlockingReadsArriveAtTheFrameRate)
{
    setenv("ORVEL_SIM_FPS", "50", 1);
    ASSERT_GE(OpenCamera(), 0);
    SetFormat(160, 120, 24, VIDEO_PALETTE_RGB24);
    std::vector<std::uint8_t> frame(160 * 120 * 3);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(read(fd_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    // At 50 frames a second, frames are 20 ms apart. If the first comes at once, six reads span at
    // least five intervals, 100 ms, and the 95 ms bound leaves slack for the clock.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));

    // Without blocking, a read before the next frame is due finds none. The
    // frames are two seconds apart here, so that drawing one (slow under an
    // emulator) never takes the time up.
    close(fd_);
    setenv("ORVEL_SIM_FPS", "0.5", 1);
    ASSERT_GE(OpenCamera(), 0);
    SetFormat(160, 120, 24, VIDEO_PALETTE_RGB24);
    ASSERT_EQ(read(fd_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    // From here reads do not wait, and this one comes before the next frame is due, so it fails
    // with EAGAIN.
    ASSERT_EQ(fcntl(fd_, F_SETFL, O_NONBLOCK), 0);
    EXPECT_EQ(read(fd_, frame.data(), frame.size()), -1);
    EXPECT_EQ(errno, EAGAIN);
}

// However slow the rate, the frames are paced: the next is not there at once.
TEST_F(VirtualCameraTest, TheSlowestRateStillPaces)
{
    for (const char* api : {"v4l1", "v4l2"}) {
        SCOPED_TRACE(api);
        setenv("ORVEL_SIM_CAMERA_API", api, 1);
        // At 1e-11 frames a second the first read still gets a frame and the second finds none, on
        // each interface.
        setenv("ORVEL_SIM_FPS", "1e-11", 1);
        ASSERT_GE(OpenCamera(O_RDWR | O_NONBLOCK), 0);
        std::vector<std::uint8_t> frame(640 * 480 * 4);
        EXPECT_GT(read(fd_, frame.data(), frame.size()), 0);
        EXPECT_EQ(read(fd_, frame.data(), frame.size()), -1);
        EXPECT_EQ(errno, EAGAIN);
        close(fd_);
        fd_ = -1;
    }
}

// A reader that falls behind gets the next frame at once and then frames at the rate
// again, not the frames it missed in a burst: however its reads fall, they get at most
// one frame more than the intervals that passed.
TEST_F(VirtualCameraTest, ALateReaderGetsOneFrameNotABurst)
{
    constexpr auto kInterval = std::chrono::milliseconds(20);
    setenv("ORVEL_SIM_FPS", "50", 1);
    // Every byte is 0x40, and the file is long enough for the largest frame.
    testsupport::WriteFile(dir_ / "frame.raw", std::vector<std::uint8_t>(640 * 480 * 4, 0x40));
    setenv("ORVEL_SIM_CAMERA", (dir_ / "frame.raw").c_str(), 1);
    for (const char* api : {"v4l1", "v4l2"}) {
        SCOPED_TRACE(api);
        setenv("ORVEL_SIM_CAMERA_API", api, 1);
        ASSERT_GE(OpenCamera(O_RDWR | O_NONBLOCK), 0);
        std::vector<std::uint8_t> frame(640 * 480 * 4);
        ASSERT_GT(read(fd_, frame.data(), frame.size()), 0);
        // 200 ms is ten intervals of 20 ms.
        usleep(200000);  // ten frames late
        const auto start = std::chrono::steady_clock::now();
        auto now = start;
        int frames = 0;
        // Polls without blocking for five intervals, counting only the reads that returned data.
        for (; now - start < 5 * kInterval; now = std::chrono::steady_clock::now())
            frames += read(fd_, frame.data(), frame.size()) > 0;
        EXPECT_GE(frames, 1);
        // The elapsed time is divided as integers. Over 103 ms, for instance, 103 / 20 = 5, so at
        // most 7 frames are allowed.
        EXPECT_LE(frames, 2 + (now - start) / kInterval);
        close(fd_);
        fd_ = -1;
    }
}

// A frame file is served byte for byte, through all of it and round again,
// on both interfaces; 160x120 frames of 3 bytes a pixel take three reads to
// cross the first 64 KiB.
TEST_F(VirtualCameraTest, FrameFilesAreServedWholeOnBothInterfaces)
{
    constexpr std::size_t kFrame = 160 * 120 * 3;
    std::vector<std::uint8_t> file(kFrame * 5);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(i * 7 + i / kFrame * 101);
    testsupport::WriteFile(dir_ / "frames.raw", file);
    setenv("ORVEL_SIM_CAMERA", (dir_ / "frames.raw").c_str(), 1);
    for (const char* api : {"v4l1", "v4l2"}) {
        SCOPED_TRACE(api);
        setenv("ORVEL_SIM_CAMERA_API", api, 1);
        ASSERT_GE(OpenCamera(), 0);
        if (std::strcmp(api, "v4l1") == 0) {
            SetFormat(160, 120, 24, VIDEO_PALETTE_RGB24);
        } else {
            namespace v = sim::v4l2;
            // The second interface takes a single format record holding the capture type, the size
            // and RGB24.
            v::format format{};
            format.type = v::kBufferTypeCapture;
            format.fmt.pix.width = 160;
            format.fmt.pix.height = 120;
            format.fmt.pix.pixelformat = v::kPixelRgb24;
            ASSERT_EQ(ioctl(fd_, v::kSetFormat, &format), 0);
        }
        std::vector<std::uint8_t> frame(kFrame);
        // Seven reads go through the five frames and start round again, so read 5 must equal frame
        // 0 and read 6 frame 1.
        for (std::size_t n = 0; n < 7; ++n) {
            ASSERT_EQ(read(fd_, frame.data(), kFrame), static_cast<ssize_t>(kFrame));
            EXPECT_EQ(0, std::memcmp(frame.data(), file.data() + n % 5 * kFrame, kFrame)) << "frame " << n;
        }
        close(fd_);
        fd_ = -1;
    }
}

struct NullCase {
    const char* api;
    unsigned long request;
};

// A kernel answers a request whose record is a null pointer with EFAULT; so
// does every request of both cameras.
TEST_F(VirtualCameraTest, NullRecordsAreRefusedWithEfault)
{
    namespace v = sim::v4l2;
    const NullCase cases[] = {
        {"v4l1", VIDIOCGCAP},        {"v4l1", VIDIOCGWIN},       {"v4l1", VIDIOCSWIN},      {"v4l1", VIDIOCGPICT},
        {"v4l1", VIDIOCSPICT},       {"v4l2", v::kQueryCap},     {"v4l2", v::kEnumFormat},  {"v4l2", v::kGetFormat},
        {"v4l2", v::kTryFormat},     {"v4l2", v::kSetFormat},    {"v4l2", v::kEnumFrameSizes}, {"v4l2", v::kEnumInput},
        {"v4l2", v::kGetInput},      {"v4l2", v::kSetInput},     {"v4l2", v::kQueryControl}, {"v4l2", v::kGetControl},
        {"v4l2", v::kSetControl},     {"v4l2", v::kGetPriority},  {"v4l2", v::kSetPriority}, {"v4l2", v::kQueryExtControl},
        {"v4l2", v::kGetExtControls}, {"v4l2", v::kSetExtControls}, {"v4l2", v::kTryExtControls},
        {"v4l2", v::kSubscribeEvent}, {"v4l2", v::kUnsubscribeEvent}, {"v4l2", v::kDequeueEvent},
    };
    for (const NullCase& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " request " + std::to_string(c.request));
        setenv("ORVEL_SIM_CAMERA_API", c.api, 1);
        ASSERT_GE(OpenCamera(), 0);
        // Cleared first, so the EFAULT seen must come from this call.
        errno = 0;
        EXPECT_EQ(ioctl(fd_, c.request, nullptr), -1);
        EXPECT_EQ(errno, EFAULT);
        close(fd_);
        fd_ = -1;
    }
}

struct FaultCase {
    const char* name;
    const char* faults;
    int setWindow;     // what VIDIOCSWIN returns
    unsigned window;   // the width VIDIOCGWIN reports
    ssize_t read;      // what reading a 160x120 frame of 3 bytes a pixel returns
};

// Each of the camera's fault settings, alone, as a client sees it.
TEST_F(VirtualCameraTest, EachFaultSettingShows)
{
    constexpr ssize_t kFrame = 160 * 120 * 3;
    // Each row's numbers are for a 160x120 request. short-read gives half the 57600-byte frame,
    // 28800. refuse-settings refuses the window, so the camera stays 352 wide and reads a 352x288
    // frame of 304128 bytes. zero-window accepts the window but reports width 0 and reads nothing.
    const FaultCase cases[] = {
        {"none", "", 0, 160, kFrame},
        {"short-read", "short-read", 0, 160, kFrame / 2},
        {"read-error", "read-error", 0, 160, -1},
        {"refuse-settings", "refuse-settings", -1, 352, 352 * 288 * 3},  // the size it had
        {"zero-window", "zero-window", 0, 0, 0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("ORVEL_SIM_CAMERA_FAULTS", c.faults, 1);
        ASSERT_GE(OpenCamera(), 0);
        video_window window{};
        window.width = 160;
        window.height = 120;
        EXPECT_EQ(ioctl(fd_, VIDIOCSWIN, &window), c.setWindow);
        // Cleared before the get, so the width seen is the one the camera reports.
        window = {};
        ASSERT_EQ(ioctl(fd_, VIDIOCGWIN, &window), 0);
        EXPECT_EQ(window.width, c.window);
        std::vector<std::uint8_t> frame(640 * 480 * 4);
        EXPECT_EQ(read(fd_, frame.data(), frame.size()), c.read);
        // errno is checked only when the read failed.
        if (c.read < 0) {
            EXPECT_EQ(errno, EIO);
        }
        close(fd_);
        fd_ = -1;
    }
}

TEST_F(VirtualCameraTest, UnpluggedCameraHasNoNode)
{
    setenv("ORVEL_SIM_CAMERA", "none", 1);
    // With no camera there is no node, so open fails with ENOENT.
    EXPECT_EQ(OpenCamera(), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(VirtualCameraTest, EverythingElseReachesTheSystem)
{
    const std::string path = dir_ / "plain";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    // Ordinary files reach the system through open, openat, read and ioctl alike. After all three
    // bytes are read, FIONREAD reports 0 pending.
    const int again = openat(AT_FDCWD, path.c_str(), O_RDONLY);
    char text[4] = {};
    EXPECT_EQ(read(again, text, 3), 3);
    EXPECT_STREQ(text, "abc");
    int pending = -1;
    EXPECT_EQ(ioctl(again, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0);
    close(again);
    // None of this touched the camera, so the log holds no video0 event.
    EXPECT_EQ(testsupport::CountEvents(testsupport::SimLogEvents(log_), "video0"), 0);
}

}  // namespace
