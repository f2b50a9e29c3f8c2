// The brightness step and the calibration it drives at open.
#include <algorithm>

#include "camera_fixture.h"

namespace {

using BrightnessTest = CameraFixture;

// A uniformly dark frame (mean 50) never ends calibration early: open runs six brightness passes,
// reads exactly six frames and still returns a handle.
TEST_F(BrightnessTest, DarkCameraCalibratesSixTimesAndStillOpens)
{
    UseUniformFrames(50);
    std::string printed;
    Orvel_Device* camera = OpenDefault(&printed);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(testsupport::CountOccurrences(printed, "ORVEL: Recalculate brightness\n"), 6);
    EXPECT_EQ(Count("video0 read"), 6);
    Orvel_Close(camera);
}

// Means of 108 and 200 both end calibration after its first pass. The read count covers both
// opens, so it is one read per open, two in all.
TEST_F(BrightnessTest, BrightEnoughFirstFrameEndsCalibrationAfterOnePass)
{
    for (const std::uint8_t value : {std::uint8_t{108}, std::uint8_t{200}}) {
        UseUniformFrames(value);
        std::string printed;
        Orvel_Device* camera = OpenDefault(&printed);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(testsupport::CountOccurrences(printed, "ORVEL: Recalculate brightness\n"), 1) << int{value};
        Orvel_Close(camera);
    }
    EXPECT_EQ(Count("video0 read"), 2);
}

// One row of the step table: value fills the whole buffer, r is what Orvel_AdjustBrightness must
// return, change is the expected difference in picture.brightness, and sent says whether exactly
// one VIDIOCSPICT must go out.
struct StepCase {
    std::uint8_t value;
    int r;
    int change;
    bool sent;
};

// gtest calls this to name a row in failure messages, for example "mean 120 steps 2, brightness
// +512".
void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << "mean " << int(c.value) << " steps " << c.r << ", brightness " << (c.change >= 0 ? "+" : "") << c.change
         << (c.sent ? "" : ", nothing sent");
}

class BrightnessStepTest : public CameraFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(BrightnessStepTest, MeanDecidesTheCorrection)
{
    const StepCase step = GetParam();
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    // Every byte is set to the same value, so whatever mean the step measures is exactly
    // step.value.
    std::fill_n(camera->buffer, camera->bufferSize, step.value);
    const int before = camera->picture.brightness;
    const int sentBefore = Count("video0 VIDIOCSPICT");

    EXPECT_EQ(Orvel_AdjustBrightness(camera), step.r);
    EXPECT_EQ(camera->picture.brightness - before, step.change);
    EXPECT_EQ(Count("video0 VIDIOCSPICT") - sentBefore, step.sent ? 1 : 0);
    if (step.sent) {
        // The request that goes out carries the new brightness, together with the depth and
        // palette of the default open.
        EXPECT_EQ(Events().back(), "video0 VIDIOCSPICT brightness=" + std::to_string(before + step.change) +
                                       " depth=24 palette=4");
    }
    Orvel_Close(camera);
}

// When a request goes out, the change is 256 per returned step: mean 120 gives 2 and +512, mean
// 255 gives -42 and -10752. Means of 119 and below return a positive count but send nothing and
// keep the brightness, while means 126 and 130 return 0 and still send.
INSTANTIATE_TEST_SUITE_P(Table, BrightnessStepTest,
                         ::testing::Values(StepCase{0, 42, 0, false}, StepCase{107, 7, 0, false},
                                           StepCase{110, 6, 0, false}, StepCase{119, 3, 0, false},
                                           StepCase{120, 2, 512, true}, StepCase{124, 1, 256, true},
                                           StepCase{126, 0, 0, true}, StepCase{130, 0, 0, true},
                                           StepCase{131, -1, -256, true}, StepCase{136, -2, -512, true},
                                           StepCase{200, -24, -6144, true}, StepCase{255, -42, -10752, true}),
                         [](const auto& info) { return "mean" + std::to_string(info.param.value); });

// Steps accumulate from the current brightness rather than resetting it: two passes at mean 200
// lower 30000 by 6144 each, to 17712.
TEST_F(BrightnessTest, RepeatedStepsKeepLoweringABrightPicture)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    std::fill_n(camera->buffer, camera->bufferSize, 200);
    camera->picture.brightness = 30000;
    Orvel_AdjustBrightness(camera);
    Orvel_AdjustBrightness(camera);
    EXPECT_EQ(camera->picture.brightness, 30000 - 2 * 6144);
    Orvel_Close(camera);
}

// Both ends of the 0..65535 range clamp: 5000 - 10752 stops at 0, and 65400 + 512 stops at 65535.
TEST_F(BrightnessTest, BrightnessSaturatesInsteadOfWrapping)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);

    std::fill_n(camera->buffer, camera->bufferSize, 255);
    camera->picture.brightness = 5000;
    EXPECT_EQ(Orvel_AdjustBrightness(camera), -42);
    EXPECT_EQ(camera->picture.brightness, 0);  // not 5000 - 10752 + 65536

    std::fill_n(camera->buffer, camera->bufferSize, 120);
    camera->picture.brightness = 65400;
    EXPECT_EQ(Orvel_AdjustBrightness(camera), 2);
    EXPECT_EQ(camera->picture.brightness, 65535);  // not wrapped to 376
    Orvel_Close(camera);
}

TEST_F(BrightnessTest, NarrowFormatsAreMeasuredOnlyWithinTheBuffer)
{
    // A grey frame has one byte per pixel: the step's three bytes per pixel
    // would run past the buffer, so it measures the buffer alone.
    Orvel_Device* camera = Open("/dev/video0", 320, 240, 8, VIDEO_PALETTE_GREY);
    ASSERT_NE(camera, nullptr);
    // A grey frame at 320x240 is 320 * 240 * 1 = 76800 bytes. A mean of 200 still yields -24
    // steps, the same as the RGB24 row for 200.
    ASSERT_EQ(camera->bufferSize, 76800u);
    std::fill_n(camera->buffer, camera->bufferSize, 200);
    EXPECT_EQ(Orvel_AdjustBrightness(camera), -24);
    Orvel_Close(camera);
}

// A zero-initialised handle with fd -1 and a one-byte buffer needs no simulator. The step returns
// 0 and leaves the brightness untouched.
TEST(CameraWithoutDevice, EmptyWindowHasNothingToMeasure)
{
    std::uint8_t byte = 0;
    Orvel_Device device{};
    device.fd = -1;
    device.buffer = &byte;
    device.bufferSize = 1;
    device.picture.brightness = 1000;
    EXPECT_EQ(Orvel_AdjustBrightness(&device), 0);
    EXPECT_EQ(device.picture.brightness, 1000);
}

}  // namespace
