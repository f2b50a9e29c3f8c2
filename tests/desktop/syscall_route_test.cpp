// The virtual handheld's devices through the C library's syscall(): the
// road the desktop's V4L compatibility library takes to a device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "v4l2_abi.h"

namespace {

namespace v = sim::v4l2;

// Each test runs with the simulator's camera set to V4L2 and ORVEL_SIM_FPS set to 0. TearDown
// removes both, so later tests in the same process start without them.
class SyscallRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVEL_SIM_CAMERA_API", "v4l2", 1);
        setenv("ORVEL_SIM_FPS", "0", 1);
    }
    void TearDown() override
    {
        unsetenv("ORVEL_SIM_CAMERA_API");
        unsetenv("ORVEL_SIM_FPS");
    }
};

TEST_F(SyscallRoute, OpenIoctlReadAndCloseReachTheVirtualCamera)
{
    // The device is opened through syscall(SYS_openat) with AT_FDCWD, the route under test, not
    // through the libc open wrapper.
    const long fd = syscall(SYS_openat, AT_FDCWD, "/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    v::capability cap{};
    ASSERT_EQ(syscall(SYS_ioctl, fd, static_cast<unsigned long>(v::kQueryCap), &cap), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cap.driver)), "orvel-sim");
    // device_caps must equal exactly these three bits, so any extra capability bit also fails.
    EXPECT_EQ(cap.device_caps, v::kCapVideoCapture | v::kCapReadWrite | v::kCapExtPixFormat);

    v::format format{};
    format.type = v::kBufferTypeCapture;
    format.fmt.pix.width = 320;
    format.fmt.pix.height = 240;
    format.fmt.pix.pixelformat = v::kPixelRgb24;
    ASSERT_EQ(syscall(SYS_ioctl, fd, static_cast<unsigned long>(v::kSetFormat), &format), 0);
    // 320 pixels at 3 bytes per RGB24 pixel give 960 bytes a line, and 240 lines give 230400
    // bytes.
    EXPECT_EQ(format.fmt.pix.sizeimage, 320u * 240u * 3u);

    // The buffer is 100 bytes larger than a frame, so a read returning exactly sizeimage shows
    // that one frame is delivered rather than the whole buffer being filled.
    std::vector<std::uint8_t> frame(format.fmt.pix.sizeimage + 100);
    EXPECT_EQ(syscall(SYS_read, fd, frame.data(), frame.size()), static_cast<long>(format.fmt.pix.sizeimage));
    EXPECT_EQ(syscall(SYS_close, fd), 0);
    // The descriptor is gone for the simulator too.
    EXPECT_EQ(syscall(SYS_ioctl, fd, static_cast<unsigned long>(v::kQueryCap), &cap), -1);
    // syscall() reports failure as -1 with the code in errno, the same as a direct libc call.
    EXPECT_EQ(errno, EBADF);
}

// The asked fields go into the TRY_FMT request; the other four are what the camera must answer
// with.
struct FormatCase {
    const char* name;
    std::uint32_t askedWidth, askedHeight, askedFormat;
    std::uint32_t width, height, format, bytesPerLine;
};

// gtest uses this to print a case by its name rather than as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class SyscallRouteFormats : public SyscallRoute, public ::testing::WithParamInterface<FormatCase> {};

// As a driver does, the camera brings a request within its limits and formats.
TEST_P(SyscallRouteFormats, TryFormatAnswersWhatTheCameraWouldTake)
{
    const FormatCase& c = GetParam();
    // This test opens with SYS_open, while the others use SYS_openat, so both open syscalls are
    // exercised.
    const long fd = syscall(SYS_open, "/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    v::format format{};
    format.type = v::kBufferTypeCapture;
    format.fmt.pix.width = c.askedWidth;
    format.fmt.pix.height = c.askedHeight;
    format.fmt.pix.pixelformat = c.askedFormat;
    ASSERT_EQ(syscall(SYS_ioctl, fd, static_cast<unsigned long>(v::kTryFormat), &format), 0);
    EXPECT_EQ(format.fmt.pix.width, c.width);
    EXPECT_EQ(format.fmt.pix.height, c.height);
    EXPECT_EQ(format.fmt.pix.pixelformat, c.format);
    EXPECT_EQ(format.fmt.pix.bytesperline, c.bytesPerLine);
    // Trying changes nothing: the camera keeps its 352x288 RGB24.
    v::format current{};
    current.type = v::kBufferTypeCapture;
    // GET_FMT reads the format the camera holds now, after the try.
    ASSERT_EQ(syscall(SYS_ioctl, fd, static_cast<unsigned long>(v::kGetFormat), &current), 0);
    EXPECT_EQ(current.fmt.pix.width, 352u);
    EXPECT_EQ(current.fmt.pix.pixelformat, v::kPixelRgb24);
    syscall(SYS_close, fd);
}

// TooLarge is clamped down to 640x480 and TooSmall raised to 160x120. bytesPerLine is width times
// bytes per pixel: 640*3=1920, 200*1 for Grey, and 320*2 for YUYV, where the odd width 321 comes
// down to an even 320. The unknown MJPG request falls back to RGB24 at 960.
constexpr FormatCase kFormats[] = {
    {"BlueFirst", 320, 240, v::kPixelBgr24, 320, 240, v::kPixelBgr24, 960},
    {"Grey", 200, 150, v::kPixelGrey, 200, 150, v::kPixelGrey, 200},
    {"TooLarge", 1000, 1000, v::kPixelRgb24, 640, 480, v::kPixelRgb24, 1920},
    {"TooSmall", 10, 10, v::kPixelRgb24, 160, 120, v::kPixelRgb24, 480},
    {"YuyvInPairsOfPixels", 321, 240, v::kPixelYuyv, 320, 240, v::kPixelYuyv, 640},
    {"UnknownFormat", 320, 240, v::FourCc('M', 'J', 'P', 'G'), 320, 240, v::kPixelRgb24, 960},
};

// The generator names each instance after its case's name field, so the names must be unique and
// valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Formats, SyscallRouteFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(SyscallRoute, OtherCallsAndPathsGoToTheSystem)
{
    // getpid is not a device call, so it must reach the kernel and return the real pid.
    EXPECT_EQ(syscall(SYS_getpid), static_cast<long>(getpid()));
    const long fd = syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    char byte = 0;
    // Reading /dev/null returns 0 bytes at end of file, so the read was served by the system and
    // not by the simulator.
    EXPECT_EQ(syscall(SYS_read, fd, &byte, 1), 0);
    EXPECT_EQ(syscall(SYS_close, fd), 0);
    // A missing path must fail with the system's ENOENT rather than being taken over by the
    // simulator.
    EXPECT_EQ(syscall(SYS_openat, AT_FDCWD, "/nonexistent/orvel", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
