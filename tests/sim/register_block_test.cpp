// The virtual /dev/mem and the handheld's register block behind it.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "capture.h"

namespace {

// The only offset and length that mmap of the virtual /dev/mem accepts, as
// MapsOnlyTheRegisterWindow shows. 0x10000 is 64 KiB.
constexpr off_t kBlock = 0xC0000000;
constexpr std::size_t kBlockSize = 0x10000;
// Byte offsets of two 16-bit registers in the window. The program writes the latch, and the pin
// register follows its bit kLedBit after a short while.
constexpr std::size_t kLatch = 0x106E, kPin = 0x118E;
constexpr std::uint16_t kLedBit = 0x10;

class RegisterBlockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORVEL_SIM_LOG", log_.c_str(), 1); }
    void TearDown() override
    {
        if (fd_ >= 0)
            close(fd_);
        unsetenv("ORVEL_SIM_LOG");
        unsetenv("ORVEL_SIM_LED");
    }

    // Opens /dev/mem only once per test and reuses fd_. Each call still makes a new, separate
    // mapping. On failure it returns nullptr after a failed expectation, so callers must assert
    // the result.
    std::uint8_t* Map()
    {
        if (fd_ < 0)
            fd_ = open("/dev/mem", O_RDWR);
        EXPECT_GE(fd_, 0);
        void* window = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, kBlock);
        EXPECT_NE(window, MAP_FAILED) << errno;
        return window == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(window);
    }

    // The register is volatile so that every access goes to the mapping. Without it, the polling
    // loop in PinBecomes could keep a cached value while the simulator changes the pin.
    static volatile std::uint16_t& Register(std::uint8_t* window, std::size_t offset)
    {
        return *reinterpret_cast<volatile std::uint16_t*>(window + offset);
    }

    // Waits a bounded time for the pin level to show `high`.
    static bool PinBecomes(std::uint8_t* window, bool high)
    {
        // The pin is polled every 1 ms. It gives up after one second instead of hanging when the
        // pin never follows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (((Register(window, kPin) & kLedBit) != 0) != high) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static void Toggle(std::uint8_t* window)
    {
        // Flips only the LED bit and writes the other latch bits back unchanged.
        Register(window, kLatch) = static_cast<std::uint16_t>(Register(window, kLatch) ^ kLedBit);
    }

    // The time stamps of the log's lines for `event`.
    std::vector<long> TimesOf(const std::string& event)
    {
        // Each log line is a time stamp, a space, then the event. Only lines whose whole event
        // text equals `event` are counted.
        std::vector<long> times;
        std::istringstream lines(testsupport::ReadFile(log_));
        for (std::string line; std::getline(lines, line);) {
            const auto space = line.find(' ');
            if (line.substr(space + 1) == event)
                times.push_back(std::stol(line.substr(0, space)));
        }
        return times;
    }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
    int fd_ = -1;
};

TEST_F(RegisterBlockTest, IsNeverThisMachinesMemory)
{
    // /dev/mem must open as a character device other than 1:1, Linux's real memory device. Its
    // descriptor must actually lead to /dev/null.
    fd_ = open("/dev/mem", O_RDWR);
    ASSERT_GE(fd_, 0);
    struct stat node {};
    ASSERT_EQ(fstat(fd_, &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    EXPECT_FALSE(major(node.st_rdev) == 1 && minor(node.st_rdev) == 1);
    char target[64] = {};
    // readlink does not add a terminator. The zeroed buffer and the size minus one leave one in
    // place.
    ASSERT_GT(readlink(("/proc/self/fd/" + std::to_string(fd_)).c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
}

TEST_F(RegisterBlockTest, MapsOnlyTheRegisterWindow)
{
    struct Case {
        off_t offset;
        std::size_t length;
    };
    fd_ = open("/dev/mem", O_RDWR);
    ASSERT_GE(fd_, 0);
    // The cases are: offset 0, an offset inside the block, half the length and twice the length.
    // Each must fail with EINVAL.
    for (const Case test : {Case{0, kBlockSize}, Case{kBlock + 0x1000, kBlockSize}, Case{kBlock, kBlockSize / 2},
                            Case{kBlock, kBlockSize * 2}}) {
        EXPECT_EQ(mmap(nullptr, test.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, test.offset), MAP_FAILED)
            << std::hex << test.offset << " " << test.length;
        EXPECT_EQ(errno, EINVAL);
    }
    // The 64-bit mmap entry point is refused in the same way.
    EXPECT_EQ(mmap64(nullptr, kBlockSize, PROT_READ, MAP_SHARED, fd_, 0), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);

    // A device without memory cannot be mapped at all.
    const int battery = open("/dev/batt", O_RDONLY);
    ASSERT_GE(battery, 0);
    EXPECT_EQ(mmap(nullptr, kBlockSize, PROT_READ, MAP_SHARED, battery, kBlock), MAP_FAILED);
    EXPECT_EQ(errno, ENODEV);
    close(battery);
}

TEST_F(RegisterBlockTest, TheLineStartsAsConfigured)
{
    struct Case {
        const char* setting;  // null: unset
        bool high;
    };
    // When ORVEL_SIM_LED is not set, the line starts high. The setting stays in the environment
    // for the next case, but each case sets its own.
    for (const Case test : {Case{nullptr, true}, Case{"low", false}, Case{"high", true}}) {
        if (test.setting != nullptr)
            setenv("ORVEL_SIM_LED", test.setting, 1);
        std::uint8_t* window = Map();
        ASSERT_NE(window, nullptr);
        const std::uint16_t bit = test.high ? kLedBit : 0;
        EXPECT_EQ(Register(window, kLatch) & kLedBit, bit) << test.setting;
        EXPECT_EQ(Register(window, kPin) & kLedBit, bit) << test.setting;
        // Removing the only mapping resets the block, so the next Map picks up the new setting.
        ASSERT_EQ(munmap(window, kBlockSize), 0);  // the last mapping goes: the next starts afresh
    }
}

TEST_F(RegisterBlockTest, PinFollowsTheLatchAndEachChangeIsLoggedOnce)
{
    std::uint8_t* window = Map();
    ASSERT_NE(window, nullptr);
    // Without ORVEL_SIM_LED the line starts high.
    ASSERT_TRUE(PinBecomes(window, true));

    Toggle(window);
    EXPECT_TRUE(PinBecomes(window, false));
    // The two changes are 60 ms apart. The logged times must be at least 55 apart, which leaves a
    // 5 ms margin.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Toggle(window);
    EXPECT_TRUE(PinBecomes(window, true));
    // Gives any duplicate report time to reach the log before the counting below.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no second report of either change

    const auto low = TimesOf("mem led low"), high = TimesOf("mem led high");
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_GE(high[0] - low[0], 55);

    // Other bits of the latch leave the line alone.
    Register(window, kLatch) = static_cast<std::uint16_t>(Register(window, kLatch) | 0x0F);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TimesOf("mem led high").size(), 1u);
    EXPECT_EQ(munmap(window, kBlockSize), 0);
}

TEST_F(RegisterBlockTest, MappingsShareTheRegistersUntilTheLastIsGone)
{
    setenv("ORVEL_SIM_LED", "low", 1);
    std::uint8_t* first = Map();
    std::uint8_t* second = Map();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // Offset 0x20 is an ordinary register used to show that both mappings see the same storage.
    Register(first, 0x20) = 0x1234;
    EXPECT_EQ(Register(second, 0x20), 0x1234);

    // The program's descriptor may go first; the mappings stay.
    close(fd_);
    fd_ = -1;
    Toggle(first);
    EXPECT_TRUE(PinBecomes(second, true));

    // Unmapping one mapping, and part of the other, leaves the rest working.
    ASSERT_EQ(munmap(first, kBlockSize), 0);
    // A partial unmap leaves the remaining pages of `second` usable, and the latch at 0x106E is
    // among them.
    ASSERT_EQ(munmap(second, 0x1000), 0);
    Toggle(second);
    EXPECT_TRUE(PinBecomes(second, false));
    ASSERT_EQ(munmap(second + 0x1000, kBlockSize - 0x1000), 0);

    // With every mapping gone, a new one starts from the setting again.
    unsetenv("ORVEL_SIM_LED");
    std::uint8_t* again = Map();
    ASSERT_NE(again, nullptr);
    // A fresh block reads 0 at 0x20, and its pin is high because ORVEL_SIM_LED was unset again.
    EXPECT_EQ(Register(again, 0x20), 0);
    EXPECT_EQ(Register(again, kPin) & kLedBit, kLedBit);
    EXPECT_EQ(munmap(again, kBlockSize), 0);
    // There are four munmap calls above: first, the two parts of second, and again. Each is logged
    // once, including the partial one.
    EXPECT_EQ(testsupport::CountEvents(testsupport::SimLogEvents(log_), "mem munmap"), 4);
}

}  // namespace
