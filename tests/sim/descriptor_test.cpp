// Descriptors of virtual devices: a mode is taken only when one was passed,
// and a device stops being one however its descriptor is closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture.h"
#include "v4l1.h"

namespace {

class DescriptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
        testsupport::WriteFile(plain_, {'p', 'l', 'a', 'i', 'n'});
    }
    void TearDown() override { unsetenv("ORVEL_SIM_LOG"); }

    int Closes() const { return testsupport::CountEvents(testsupport::SimLogEvents(log_), "video0 close"); }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
    std::string plain_ = dir_ / "plain";
};

struct CloseRoute {
    const char* title;
    // Closes `fd` (or puts `plain` in its place); returns the descriptor that is now `fd`'s number, or -1.
    int (*close)(int fd, const char* plain);
};

void PrintTo(const CloseRoute& r, std::ostream* out)
{
    *out << r.title;
}

int ReopenAt(int fd, const char* plain)
{
    const int again = open(plain, O_RDONLY);
    EXPECT_EQ(again, fd) << "the lowest free number is taken again";
    return again;
}

class CloseRouteTest : public DescriptorTest, public ::testing::WithParamInterface<CloseRoute> {};

TEST_P(CloseRouteTest, DeviceGoesWithItsDescriptor)
{
    const int fd = open("/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    const int now = GetParam().close(fd, plain_.c_str());
    EXPECT_EQ(Closes(), 1);

    // The number is a plain file now: it reads as one and answers a camera request as the
    // system answers it for any plain file (ENOTTY from a kernel, ENOSYS from an emulator).
    ASSERT_EQ(now, fd);
    video_capability capability{};
    const int other = open(plain_.c_str(), O_RDONLY);
    errno = 0;
    ioctl(other, VIDIOCGCAP, &capability);
    const int plainAnswer = errno;
    close(other);
    errno = 0;
    EXPECT_EQ(ioctl(fd, VIDIOCGCAP, &capability), -1);
    EXPECT_EQ(errno, plainAnswer);
    EXPECT_NE(plainAnswer, 0);
    char bytes[5] = {};
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "plain");
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, CloseRouteTest,
    ::testing::Values(
        CloseRoute{"CloseRange", [](int fd, const char* plain) {
                       EXPECT_EQ(close_range(static_cast<unsigned>(fd), static_cast<unsigned>(fd), 0), 0);
                       return ReopenAt(fd, plain);
                   }},
        CloseRoute{"FcloseOfAStream", [](int fd, const char* plain) {
                       FILE* stream = fdopen(fd, "r+");
                       EXPECT_NE(stream, nullptr);
                       EXPECT_EQ(std::fclose(stream), 0);
                       return ReopenAt(fd, plain);
                   }},
        CloseRoute{"Dup2Over", [](int fd, const char* plain) {
                       const int file = open(plain, O_RDONLY);
                       const int now = dup2(file, fd);
                       close(file);
                       return now;
                   }},
        CloseRoute{"Dup3Over", [](int fd, const char* plain) {
                       const int file = open(plain, O_RDONLY);
                       const int now = dup3(file, fd, O_CLOEXEC);
                       close(file);
                       return now;
                   }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(DescriptorTest, CloseRangeThatOnlyMarksKeepsTheDevice)
{
    const int fd = open("/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(close_range(static_cast<unsigned>(fd), static_cast<unsigned>(fd), CLOSE_RANGE_CLOEXEC), 0);
    video_capability capability{};
    EXPECT_EQ(ioctl(fd, VIDIOCGCAP, &capability), 0);
    close(fd);
    EXPECT_EQ(Closes(), 1);
}

struct ModeCase {
    const char* title;
    int flags;
    const char* path;  // in the scratch folder; empty: the folder itself
    mode_t expected;   // 0: nothing is created
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.title;
}

class OpenModeTest : public DescriptorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(OpenModeTest, ModeIsTakenOnlyWhenOneWasPassed)
{
    const ModeCase c = GetParam();
    const mode_t previous = umask(0);
    const std::string path = dir_ / c.path;
    const int fd = c.expected != 0 ? open(path.c_str(), c.flags, 0640) : open(path.c_str(), c.flags);
    umask(previous);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct stat status {};
    ASSERT_EQ(fstat(fd, &status), 0);
    if (c.expected != 0)
        EXPECT_EQ(status.st_mode & 07777, c.expected);
    else
        EXPECT_TRUE(S_ISDIR(status.st_mode));
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, OpenModeTest,
    ::testing::Values(ModeCase{"Create", O_WRONLY | O_CREAT, "created", 0640},
                      ModeCase{"TemporaryFile", O_RDWR | O_TMPFILE, "", 0640},
                      // O_DIRECTORY is part of O_TMPFILE, but alone it comes without a mode.
                      ModeCase{"Directory", O_RDONLY | O_DIRECTORY, "", 0}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
