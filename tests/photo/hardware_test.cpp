// Battery levels, the free-picture estimate and the LED line around a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "hardware.h"
#include "state.h"

namespace {

TEST(HardwareTest, BatteryThresholds)
{
    struct Case {
        std::uint16_t reading;
        int level;
    };
    for (const Case c : {Case{65535, 3}, Case{901, 3}, Case{900, 2}, Case{746, 2}, Case{745, 1}, Case{679, 1},
                         Case{678, 0}, Case{0, 0}})
        EXPECT_EQ(BatteryLevelOf(c.reading), c.level) << c.reading;
}

TEST(HardwareTest, FreePicturesEstimate)
{
    EXPECT_EQ(PicturesThatFit(307199, 1), 0);
    EXPECT_EQ(PicturesThatFit(307200, 1), 1);
    EXPECT_EQ(PicturesThatFit(75, 4096), 1);
    // The product is taken modulo 2^32, as the handheld computes it: 4 GiB + 4 KiB free reads as 4 KiB.
    EXPECT_EQ(PicturesThatFit((1u << 20) + 1, 4096), 0);
    EXPECT_EQ(PicturesThatFit((1u << 20) - 1, 4096), static_cast<int>((0xFFFFFFFFu - 4095u) / 307200u));
}

// A register block in plain memory; the test plays the line, whose pin level
// follows the output latch.
class LedTest : public ::testing::Test {
protected:
    static constexpr std::size_t kLatch = 0x106E / 2, kPin = 0x118E / 2;

    void SetUp() override { ledWindow = block_.data(); }
    void TearDown() override { ledWindow = MAP_FAILED; }

    void SetLine(bool high)
    {
        block_[kLatch] = high ? 0xFFFF : 0xFFEF;
        block_[kPin] = high ? 0x0010 : 0;
    }
    void Settle() { block_[kPin] = block_[kLatch] & 0x10; }
    bool LatchHigh() const { return (block_[kLatch] & 0x10) != 0; }

    std::vector<std::uint16_t> block_ = std::vector<std::uint16_t>(0x8000);
};

TEST_F(LedTest, HighLineGoesLowForTheSaveAndHighAfter)
{
    SetLine(true);
    LedSaveStart();
    EXPECT_FALSE(LatchHigh());
    EXPECT_EQ(block_[kLatch], 0xFFEF);  // only bit 4 changes
    Settle();
    LedSaveEnd();
    EXPECT_TRUE(LatchHigh());
    EXPECT_EQ(block_[kLatch], 0xFFFF);
}

TEST_F(LedTest, LowLineIsLeftAtTheStartAndDrivenHighAtTheEnd)
{
    SetLine(false);
    LedSaveStart();
    EXPECT_FALSE(LatchHigh());
    LedSaveEnd();
    EXPECT_TRUE(LatchHigh());
}

TEST_F(LedTest, NothingHappensWithoutAWindow)
{
    SetLine(true);
    ledWindow = MAP_FAILED;
    LedSaveStart();
    EXPECT_TRUE(LatchHigh());
}

}  // namespace

namespace {

TEST(HardwareTest, KernelMemoryDeviceIsRecognisedByItsNumbers)
{
    struct stat node {};
    ASSERT_EQ(stat("/dev/null", &node), 0);  // 1:3
    EXPECT_FALSE(IsKernelMemoryDevice(node));
    ASSERT_EQ(stat("/", &node), 0);
    EXPECT_FALSE(IsKernelMemoryDevice(node));
    // A node with the memory device's numbers; it need not open to be recognised.
    const std::string path = "/tmp/orvel-mem-" + std::to_string(getpid());
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 1)) != 0)
        GTEST_SKIP() << "cannot make a device node here (it needs root)";
    ASSERT_EQ(stat(path.c_str(), &node), 0);
    unlink(path.c_str());
    EXPECT_TRUE(IsKernelMemoryDevice(node));
}

#if !defined(ORVEL_HANDHELD)
// Outside the virtual handheld, "/dev/mem" is the kernel's memory device: this
// machine's physical memory, which must never be mapped for the LED. (Only the
// handheld's build maps it, and is never run here outside the virtual handheld.)
TEST(HardwareTest, RealMemoryDeviceIsNeverMapped)
{
    const int probe = open("/dev/mem", O_RDWR);
    if (probe == -1)
        GTEST_SKIP() << "no kernel memory device to open here (it needs root)";
    close(probe);
    OpenLedWindow();
    EXPECT_EQ(ledWindow, MAP_FAILED);
    EXPECT_EQ(memFd, -1);
}
#endif

}  // namespace
