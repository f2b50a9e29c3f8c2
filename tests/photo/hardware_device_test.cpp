// The battery, card and register window on the virtual handheld's devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "capture.h"
#include "hardware.h"
#include "state.h"

namespace {

// Clears the simulated battery, card and LED settings after each test, so the environment
// variables set in one test do not carry over to later tests in the same process.
class HardwareDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* name : {"ORVEL_SIM_BATTERY", "ORVEL_SIM_CARD", "ORVEL_SIM_LED"})
            unsetenv(name);
    }
};

TEST_F(HardwareDeviceTest, BatteryLevelFromTheDevice)
{
    struct Case {
        const char* reading;
        int level;
    };
    // The readings straddle the 900/901 and 678/679 boundaries, and an unreadable reading ("none")
    // gives level 0.
    for (const Case c : {Case{"901", 3}, Case{"900", 2}, Case{"679", 1}, Case{"678", 0}, Case{"none", 0}}) {
        // A value no case expects, so a ReadBatteryLevel that left the level unchanged would fail
        // the check.
        batteryLevel = 99;
        setenv("ORVEL_SIM_BATTERY", c.reading, 1);
        ReadBatteryLevel();
        EXPECT_EQ(batteryLevel, c.level) << c.reading;
    }
}

TEST_F(HardwareDeviceTest, FreePicturesFromTheCard)
{
    struct Case {
        const char* card;
        int pictures;
    };
    for (const Case c : {Case{"307199x1", 0}, Case{"307200x1", 1}, Case{"1048577x4096", 0}, Case{"none", 999999}}) {
        setenv("ORVEL_SIM_CARD", c.card, 1);
        UpdateFreePictures();
        EXPECT_EQ(freePictures, c.pictures) << c.card;
    }
}

TEST_F(HardwareDeviceTest, RegisterWindowDrivesTheLineAndIsReleased)
{
    testsupport::ScratchDir dir;
    setenv("ORVEL_SIM_LOG", (dir / "sim.log").c_str(), 1);
    const std::string printed = testsupport::CaptureStdout([] { OpenLedWindow(); });
    ASSERT_NE(ledWindow, MAP_FAILED);
    EXPECT_EQ(printed, "/dev/mem opened successfully - fd = " + std::to_string(memFd) + "\n");

    // The byte offset is halved because the window is indexed in 16-bit words. It is volatile so
    // that each poll rereads the pin.
    const auto* pin = static_cast<volatile std::uint16_t*>(ledWindow) + 0x118E / 2;
    LedSaveStart();
    // Polls bit 4 of the pin for up to about 1 s (1000 × 1 ms) until it falls. Raising the latch
    // before the simulation has seen the low level could leave "mem led low" out of the log.
    for (int wait = 0; wait < 1000 && (*pin & 0x10) != 0; ++wait)
        usleep(1000);  // the line follows its latch
    LedSaveEnd();
    CloseLedWindow();
    unsetenv("ORVEL_SIM_LOG");
    EXPECT_EQ(ledWindow, MAP_FAILED);
    EXPECT_EQ(memFd, -1);

    const std::vector<std::string> events = testsupport::SimLogEvents(dir / "sim.log");
    std::vector<std::string> line;
    for (const std::string& event : events) {
        // A prefix test: it keeps only the LED line's events and drops the simulation's other
        // events.
        if (event.rfind("mem led", 0) == 0)
            line.push_back(event);
    }
    EXPECT_EQ(line, (std::vector<std::string>{"mem led low", "mem led high"}));
}

}  // namespace
