// The virtual joystick through the system calls: its node, its requests and
// the script's events as a program reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "capture.h"
#include "joystick_abi.h"
#include "stderr_capture.h"

namespace {

constexpr char kNode[] = "/dev/input/js0";

struct Button {
    int number;
    int value;
    bool operator==(const Button&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Button& button)
{
    return out << button.number << (button.value != 0 ? " down" : " up");
}

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORVEL_SIM_LOG", log_.c_str(), 1); }
    void TearDown() override
    {
        if (fd_ >= 0)
            close(fd_);
        unsetenv("ORVEL_SIM_JOYSTICK");
        unsetenv("ORVEL_SIM_LOG");
    }

    // Each script gets its own file, so that it starts from its first line.
    void UseScript(const std::string& text)
    {
        const std::string path = dir_ / ("script" + std::to_string(++scripts_));
        testsupport::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        setenv("ORVEL_SIM_JOYSTICK", path.c_str(), 1);
    }

    int Open(int flags = O_RDONLY | O_NONBLOCK)
    {
        fd_ = open(kNode, flags);
        return fd_;
    }

    // One read of room for `capacity` records.
    std::vector<Button> ReadButtons(std::size_t capacity = 32)
    {
        std::vector<js::js_event> events(capacity);
        const ssize_t got = read(fd_, events.data(), capacity * sizeof(js::js_event));
        std::vector<Button> buttons;
        for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof(js::js_event)); ++i) {
            EXPECT_EQ(events[i].type, js::JS_EVENT_BUTTON);
            buttons.push_back({events[i].number, events[i].value});
        }
        return buttons;
    }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
    int fd_ = -1;
    int scripts_ = 0;
};

TEST_F(JoystickTest, NodeExistsOnlyWithAScript)
{
    unsetenv("ORVEL_SIM_JOYSTICK");
    const int unset = open(kNode, O_RDONLY | O_NONBLOCK);  // the system's own, if it has one
    if (unset >= 0)
        close(unset);
    EXPECT_EQ(testsupport::CountEvents(testsupport::SimLogEvents(log_), "js0"), 0);

    UseScript("");
    struct stat byPath {};
    ASSERT_EQ(stat(kNode, &byPath), 0);
    EXPECT_TRUE(S_ISCHR(byPath.st_mode));
    EXPECT_EQ(major(byPath.st_rdev), 13u);
    struct stat64 byLink {};
    ASSERT_EQ(lstat64(kNode, &byLink), 0);
    EXPECT_EQ(byLink.st_rdev, byPath.st_rdev);
    struct stat relative {};
    ASSERT_EQ(fstatat(AT_FDCWD, kNode, &relative, 0), 0);
    EXPECT_EQ(relative.st_rdev, byPath.st_rdev);

    ASSERT_GE(Open(), 0);
    struct stat byDescriptor {};
    ASSERT_EQ(fstat(fd_, &byDescriptor), 0);
    EXPECT_TRUE(S_ISCHR(byDescriptor.st_mode));
    EXPECT_EQ(byDescriptor.st_rdev, byPath.st_rdev);
}

TEST_F(JoystickTest, DescribesNineteenButtonsAndNoAxes)
{
    UseScript("");
    ASSERT_GE(Open(), 0);
    std::uint8_t count = 0;
    ASSERT_EQ(ioctl(fd_, js::JSIOCGBUTTONS, &count), 0);
    EXPECT_EQ(count, 19);
    ASSERT_EQ(ioctl(fd_, js::JSIOCGAXES, &count), 0);
    EXPECT_EQ(count, 0);

    // The name request answers with the length it copied.
    char name[128] = {};
    const int length = ioctl(fd_, js::JSIOCGNAME(sizeof name), name);
    EXPECT_STREQ(name, "Orvel virtual joystick");
    EXPECT_EQ(length, static_cast<int>(std::strlen(name) + 1));
    char shortName[6] = {};
    EXPECT_EQ(ioctl(fd_, js::JSIOCGNAME(5), shortName), 5);
    EXPECT_STREQ(shortName, "Orvel");

    // Requests of the newer input interface fail, so that programs fall back to this one.
    unsigned long bits = 0;
    EXPECT_EQ(ioctl(fd_, js::ReadRequest('E', 0x20, sizeof bits), &bits), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(JoystickTest, ReadsReturnTheDueEventsInOrder)
{
    struct Case {
        const char* script;
        std::size_t capacity;  // records per read
        std::vector<std::vector<Button>> reads;
    };
    const Case cases[] = {
        {"at 0 press 13\n", 32, {{{13, 1}, {13, 0}}, {}}},
        {"at 0 down 0\nafter 0 down 18\nat 0 up 0\n", 32, {{{0, 1}, {18, 1}, {0, 0}}}},
        // A read with room for one record gets a press in two halves.
        {"at 0 press 10\nat 0 down 4\n", 1, {{{10, 1}}, {{10, 0}}, {{4, 1}}, {}}},
        // A line that is not due holds back the ones after it, even those already due.
        {"at 0 press 1\nafter 60000 press 2\nat 0 press 3\n", 32, {{{1, 1}, {1, 0}}, {}}},
        // Comments, blank lines and stray spaces.
        {"# start\n\n  at 0   press 7  # the album\r\n", 32, {{{7, 1}, {7, 0}}}},
    };
    for (const Case& test : cases) {
        UseScript(test.script);
        ASSERT_GE(Open(), 0);
        for (const auto& expected : test.reads)
            EXPECT_EQ(ReadButtons(test.capacity), expected) << test.script;
        close(fd_);
        fd_ = -1;
    }
    const auto log = testsupport::SimLogEvents(log_);
    EXPECT_EQ(testsupport::CountEvents(log, "js0 press 13"), 1);
    EXPECT_EQ(testsupport::CountEvents(log, "js0 down 18"), 1);
    EXPECT_EQ(testsupport::CountEvents(log, "js0 up 0"), 1);
}

TEST_F(JoystickTest, ReadsFollowTheDriversRules)
{
    UseScript("after 150 press 5\n");
    // Timed from before the open, so that however slow the steps before the
    // blocking read are (under an emulator), the wait is measured whole.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GE(Open(O_RDONLY), 0);
    js::js_event event{};
    EXPECT_EQ(read(fd_, &event, sizeof event - 1), -1);  // less than one record
    EXPECT_EQ(errno, EINVAL);

    // Nothing is due yet: a non-blocking read says so, a blocking one waits for it.
    ASSERT_EQ(fcntl(fd_, F_SETFL, O_NONBLOCK), 0);
    EXPECT_EQ(read(fd_, &event, sizeof event), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(fcntl(fd_, F_SETFL, 0), 0);
    EXPECT_EQ(read(fd_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    EXPECT_EQ(event.number, 5);
    EXPECT_EQ(event.value, 1);
    // The simulator counts whole milliseconds from the script's first open.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(149));
}

TEST_F(JoystickTest, AfterCountsFromThePreviousEventsDelivery)
{
    UseScript("at 0 press 1\nafter 120 press 2\n");
    ASSERT_GE(Open(), 0);
    const auto beforeFirst = std::chrono::steady_clock::now();
    ASSERT_EQ(ReadButtons().size(), 2u);
    std::vector<Button> second;
    while ((second = ReadButtons()).empty())
        usleep(1000);
    EXPECT_EQ(second.front(), (Button{2, 1}));
    EXPECT_GE(std::chrono::steady_clock::now() - beforeFirst, std::chrono::milliseconds(119));
}

TEST_F(JoystickTest, ScriptGoesOnAcrossOpensAndStartsAfreshWhenItChanges)
{
    UseScript("at 0 press 1\nat 0 press 2\n");
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(ReadButtons(1), (std::vector<Button>{{1, 1}}));
    close(fd_);
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(ReadButtons(), (std::vector<Button>{{1, 0}, {2, 1}, {2, 0}}));
    close(fd_);

    UseScript("at 0 press 1\n");
    ASSERT_GE(Open(), 0);
    EXPECT_EQ(ReadButtons(), (std::vector<Button>{{1, 1}, {1, 0}}));
}

// A script past its limit (1 MiB) is used up to the limit and not a byte further: the
// digit just past it is no part of the last line, whose button stays 1, not 10.
TEST_F(JoystickTest, ScriptPastItsLimitIsCutExactlyThere)
{
    constexpr std::size_t kLimit = 1 << 20;
    const std::string last = "at 0 press 1";
    const std::string script = "#" + std::string(kLimit - 2 - last.size(), 'x') + "\n" + last;
    ASSERT_EQ(script.size(), kLimit);
    UseScript(script + "0\n");
    std::vector<Button> buttons;
    const std::string report = testsupport::CaptureStderr([&] {
        ASSERT_GE(Open(), 0);
        buttons = ReadButtons();
    });
    EXPECT_EQ(buttons, (std::vector<Button>{{1, 1}, {1, 0}}));
    EXPECT_NE(report.find("is longer than 1048576 bytes; only that much is used"), std::string::npos) << report;
}

TEST_F(JoystickTest, MalformedLinesAreReportedOnceAndSkipped)
{
    UseScript("at 0 press 1\n"
              "at soon press 2\n"
              "after 10 press 19\n"
              "at 0 push 3\n"
              "frame 1 press 4 now\n"
              "at -5 press 5\n"
              "at 0\n"
              "at 0 up 6\n");
    std::vector<Button> buttons;
    const std::string report = testsupport::CaptureStderr([&] {
        ASSERT_GE(Open(), 0);
        buttons = ReadButtons();
        close(fd_);
        ASSERT_GE(Open(), 0);  // the same script again: no second report
    });

    EXPECT_EQ(buttons, (std::vector<Button>{{1, 1}, {1, 0}, {6, 0}}));
    for (int line = 2; line <= 7; ++line) {
        const std::string mark = ":" + std::to_string(line) + ":";
        EXPECT_NE(report.find(mark), std::string::npos) << mark << "\n" << report;
        EXPECT_EQ(report.find(mark), report.rfind(mark)) << mark << "\n" << report;
    }
    EXPECT_EQ(report.find(":1:"), std::string::npos);
    EXPECT_EQ(report.find(":8:"), std::string::npos);
}

}  // namespace
