// The battery at /dev/batt and the card at /mnt/sd, as the photo program reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "capture.h"
#include "stderr_capture.h"

namespace {

// Only the log is set per test. TearDown clears the battery and card settings, so within one test
// a setting stays until the next case overwrites it.
class HandheldDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORVEL_SIM_LOG", log_.c_str(), 1); }
    void TearDown() override
    {
        for (const char* name : {"ORVEL_SIM_LOG", "ORVEL_SIM_BATTERY", "ORVEL_SIM_CARD"})
            unsetenv(name);
    }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
};

TEST_F(HandheldDeviceTest, BatteryReadsItsSettingLowByteFirst)
{
    struct Case {
        const char* setting;  // null: unset
        unsigned reading;
    };
    // The unset case runs first because nothing unsets between cases. 65536 is beyond two bytes
    // and "full" is not a number, so both give the default 950.
    for (const Case test : {Case{nullptr, 950}, Case{"901", 901}, Case{"678", 678}, Case{"0", 0},
                            Case{"65535", 65535}, Case{"65536", 950}, Case{"full", 950}}) {
        if (test.setting != nullptr)
            setenv("ORVEL_SIM_BATTERY", test.setting, 1);
        std::string report = testsupport::CaptureStderr([&] {
            const int fd = open("/dev/batt", O_RDONLY);
            ASSERT_GE(fd, 0);
            unsigned char bytes[4] = {};
            EXPECT_EQ(read(fd, bytes, sizeof bytes), 2);
            // Low byte first: 901 is 0x385, read as 0x85 then 0x03.
            EXPECT_EQ(bytes[0] | bytes[1] << 8, test.reading) << test.setting;
            EXPECT_EQ(read(fd, bytes, 2), 2);  // every read gives the reading
            close(fd);
        });
        // A setting counts as understood when the reading prints back as the setting. So 65536
        // reads 950 and is reported on stderr, while 0 reads 0 and is not.
        const bool understood = test.setting == nullptr || std::to_string(test.reading) == test.setting;
        EXPECT_EQ(report.find("ORVEL_SIM_BATTERY") != std::string::npos, !understood) << report;
    }
    const auto log = testsupport::SimLogEvents(log_);
    // There are two reads per case. The one 901 case gives 2 events, and the three cases reading
    // 950 give 6.
    EXPECT_EQ(testsupport::CountEvents(log, "batt read 901"), 2);
    EXPECT_EQ(testsupport::CountEvents(log, "batt read 950"), 6);
}

TEST_F(HandheldDeviceTest, NoBatteryHasNoNode)
{
    setenv("ORVEL_SIM_BATTERY", "none", 1);
    EXPECT_EQ(open("/dev/batt", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    struct stat node {};
    EXPECT_EQ(stat("/dev/batt", &node), -1);
    EXPECT_EQ(errno, ENOENT);

    // With the setting gone the node is back as a character device, so the setting is looked at on
    // each call.
    unsetenv("ORVEL_SIM_BATTERY");
    ASSERT_EQ(stat("/dev/batt", &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
}

TEST_F(HandheldDeviceTest, CardReportsItsFreeSpace)
{
    struct Case {
        const char* setting;  // null: unset
        unsigned long long blocks, size;
    };
    // The default is 262144 blocks of 4096 bytes. 12x0, 12x and x4096 each lack a usable part and
    // fall back to it, and 5000000000 blocks need more than 32 bits.
    for (const Case test : {Case{nullptr, 262144, 4096}, Case{"75x4096", 75, 4096}, Case{"1x307200", 1, 307200},
                            Case{"0x512", 0, 512}, Case{"5000000000x512", 5000000000, 512},
                            Case{"12x0", 262144, 4096}, Case{"12x", 262144, 4096}, Case{"x4096", 262144, 4096}}) {
        if (test.setting != nullptr)
            setenv("ORVEL_SIM_CARD", test.setting, 1);
        const std::string label = test.setting != nullptr ? test.setting : "unset";
        struct statfs card {};
        ASSERT_EQ(statfs("/mnt/sd", &card), 0) << label;
        EXPECT_EQ(card.f_bfree, test.blocks) << label;
        EXPECT_EQ(static_cast<unsigned long long>(card.f_bsize), test.size) << label;
        // Available space equals free space, and the total is never below it.
        EXPECT_EQ(card.f_bavail, card.f_bfree) << label;
        EXPECT_GE(card.f_blocks, card.f_bfree) << label;
        struct statfs64 wide {};
        // A trailing slash still names the card.
        ASSERT_EQ(statfs64("/mnt/sd/", &wide), 0) << label;
        EXPECT_EQ(wide.f_bfree, test.blocks) << label;
        EXPECT_EQ(static_cast<unsigned long long>(wide.f_bsize), test.size) << label;
    }
}

TEST_F(HandheldDeviceTest, NoCardFailsAndOtherPathsAreTheSystems)
{
    setenv("ORVEL_SIM_CARD", "none", 1);
    struct statfs card {};
    EXPECT_EQ(statfs("/mnt/sd", &card), -1);
    EXPECT_EQ(errno, ENOENT);
    struct statfs64 wide {};
    EXPECT_EQ(statfs64("/mnt/sd", &wide), -1);
    EXPECT_EQ(errno, ENOENT);

    // /mnt/sdcard shares the card's prefix but must reach the system too. The raw system call
    // gives the answer to compare against.
    for (const std::string& path : {std::string("/"), dir_.path(), std::string("/mnt/sdcard")}) {
        struct statfs system {};
        const long expected = syscall(SYS_statfs, path.c_str(), &system);
        struct statfs seen {};
        EXPECT_EQ(statfs(path.c_str(), &seen), expected) << path;
        EXPECT_EQ(seen.f_type, system.f_type) << path;
        EXPECT_EQ(seen.f_bsize, system.f_bsize) << path;
    }
}

}  // namespace
