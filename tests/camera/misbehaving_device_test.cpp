// The camera layer against a device that misbehaves: short reads, failing
// reads, refused settings, a window of no size. The handle survives what it
// can, and nothing is read or written outside the frame buffer.
#include <algorithm>
#include <string>

#include "camera_fixture.h"

namespace {

struct FaultCase {
    const char* title;
    const char* faults;  // ORVEL_SIM_CAMERA_FAULTS
    bool keepFormat;     // open with 0, 0, 0, 0: the device's own format
    bool opens;
    std::size_t bufferSize;
    int readResult;
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.title;
}

class MisbehavingDeviceTest : public CameraFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    // What each read asked of the device, from the simulator's log.
    std::vector<std::size_t> AskedSizes() const
    {
        std::vector<std::size_t> sizes;
        for (const std::string& event : Events()) {
            if (event.rfind("video0 read ", 0) == 0)
                sizes.push_back(std::stoul(event.substr(12)));
        }
        return sizes;
    }
};

TEST_P(MisbehavingDeviceTest, HandleStaysWithinItsBuffer)
{
    const FaultCase c = GetParam();
    UseUniformFrames(200);
    setenv("ORVEL_SIM_CAMERA_FAULTS", c.faults, 1);
    const int descriptors = testsupport::OpenDescriptorCount();
    Orvel_Device* camera = c.keepFormat ? Open("/dev/video0", 0, 0, 0, 0) : OpenDefault();
    unsetenv("ORVEL_SIM_CAMERA_FAULTS");
    if (!c.opens) {
        EXPECT_EQ(camera, nullptr);
        EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
        return;
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->bufferSize, c.bufferSize);

    // Bytes a read did not deliver keep what was there.
    std::fill(camera->buffer, camera->buffer + camera->bufferSize, 0x5A);
    EXPECT_EQ(Orvel_ReadFrame(camera), c.readResult);
    const std::size_t delivered = static_cast<std::size_t>(std::max(c.readResult, 0));
    EXPECT_TRUE(std::all_of(camera->buffer, camera->buffer + delivered, [](auto b) { return b == 200; }));
    EXPECT_TRUE(std::all_of(camera->buffer + delivered, camera->buffer + camera->bufferSize, [](auto b) { return b == 0x5A; }));
    Orvel_AdjustBrightness(camera);
    testsupport::CaptureStdout([&] { Orvel_PrintInfo(camera); });
    EXPECT_EQ(Orvel_ReadFrame(camera), c.readResult);
    Orvel_Close(camera);

    for (const std::size_t asked : AskedSizes())
        EXPECT_LE(asked, c.bufferSize);
}

constexpr std::size_t kFrame = 320 * 240 * 3;

INSTANTIATE_TEST_SUITE_P(
    Faults, MisbehavingDeviceTest,
    ::testing::Values(FaultCase{"ShortReads", "short-read", false, true, kFrame, kFrame / 2},
                      FaultCase{"ReadErrors", "read-error", false, true, kFrame, -1},
                      FaultCase{"RefusedSettings", "refuse-settings", false, false, 0, 0},
                      // Without settings to make, a refusing device still serves its own format.
                      FaultCase{"RefusedSettingsOwnFormat", "refuse-settings", true, true, 352 * 288 * 3, 352 * 288 * 3},
                      // The window is accepted but reads back, and is served, as 0x0.
                      FaultCase{"ZeroWindow", "zero-window", false, true, kFrame, 0},
                      FaultCase{"ZeroWindowOwnFormat", "zero-window", true, true, 0, 0},
                      FaultCase{"Everything", "short-read,read-error,zero-window", true, true, 0, -1}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
