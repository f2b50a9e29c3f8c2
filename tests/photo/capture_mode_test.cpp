// Capture mode on the virtual handheld's camera, driven by queued button events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "capture.h"
#include "effects.h"
#include "modes.h"
#include "overlay.h"
#include "screen.h"
#include "sdl_buttons.h"
#include "sdl_screen.h"
#include "state.h"

namespace {

using photo_test::Pixel;
using photo_test::SpriteAt;

// Drives capture mode on the simulated camera. Each test queues buttons, runs RunCaptureMode with
// standard output captured, and checks the value it returns, the text it printed, the device
// events in the simulator's log and the pixels left on the screen. SetUp sets the simulator's
// variables (ORVEL_SIM_FPS to 0, the log in the scratch folder, the "scene" camera) and empties
// SDL's event queue, so no event left by an earlier test reaches the next run. The effect tests
// set and read the global `effect`. The live-view test sets `effect` and `freePictures` and draws
// a single frame with DrawLiveView.
class CaptureModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVEL_SIM_FPS", "0", 1);
        setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
    }
    // Only the log variable is removed here; SetUp sets all three simulator variables again before
    // each test, so a camera changed by one test does not carry over.
    void TearDown() override { unsetenv("ORVEL_SIM_LOG"); }

    // All buttons are queued before the mode starts, so one pass may take several of them. In
    // these tests the mode returns 0 after button 14 and 1 after button 8 or when there is no
    // camera.
    int Run(const std::vector<int>& buttons, std::string* printed = nullptr)
    {
        EXPECT_TRUE(testsupport::QueueButtons(buttons));
        int result = -1;
        const std::string text = testsupport::CaptureStdout([&] { result = RunCaptureMode(); });
        if (printed != nullptr)
            *printed = text;
        return result;
    }

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
};

// `buttons` are pressed before the 14 that Run's caller appends, and `effect` is the value the
// global must hold afterwards.
struct EffectCase {
    int start;
    std::vector<int> buttons;
    int effect;
};

void PrintTo(const EffectCase& c, std::ostream* out)
{
    *out << "from effect " << c.start << " buttons";
    for (const int button : c.buttons)
        *out << " " << button;
    *out << " give effect " << c.effect;
}

class EffectButtonTest : public CaptureModeTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectButtonTest, PressesOfOnePassAllCount)
{
    effect = GetParam().start;
    std::vector<int> buttons = GetParam().buttons;
    buttons.push_back(14);
    EXPECT_EQ(Run(buttons), 0);
    EXPECT_EQ(effect, GetParam().effect);
}

// The cases show 13 stepping the effect forward and 12 stepping it back around the seven values
// 0..6. From 0, 12 gives 6, and seven presses of 13 come back to 0. From 2, 12, 12, 13 gives 2 - 1
// - 1 + 1 = 1.
INSTANTIATE_TEST_SUITE_P(Buttons, EffectButtonTest,
                         ::testing::Values(EffectCase{0, {12}, 6}, EffectCase{0, {13, 13, 13, 13, 13, 13, 13}, 0},
                                           EffectCase{0, {13, 13, 13}, 3}, EffectCase{6, {13}, 0},
                                           EffectCase{2, {12, 12, 13}, 1},
                                           // Buttons without a binding change nothing.
                                           EffectCase{4, {0, 1, 9, 15, 16, 17, 18}, 4}),
                         [](const auto& info) {
                             // Builds names such as "from0_12" from the start value and the
                             // buttons.
                             std::string name = "from" + std::to_string(info.param.start);
                             for (const int button : info.param.buttons)
                                 name += "_" + std::to_string(button);
                             return name;
                         });

// The log file is shared by both runs, so the two opens it counts are one per run. Each run's last
// event is the close.
TEST_F(CaptureModeTest, QuitAndAlbumCloseTheCamera)
{
    std::string printed;
    EXPECT_EQ(Run({8}, &printed), 1);
    EXPECT_NE(printed.find("PHOTOORVEL: Opened camera device\n"), std::string::npos);
    EXPECT_EQ(testsupport::SimLogEvents(log_).back(), "video0 close");
    EXPECT_EQ(Run({14}), 0);
    EXPECT_EQ(testsupport::SimLogEvents(log_).back(), "video0 close");
    EXPECT_EQ(testsupport::CountEvents(testsupport::SimLogEvents(log_), "video0 open"), 2);
}

// With the camera set to "none" the mode needs no button: it returns 1 only after at least 3000 ms
// of the message on a black screen.
TEST_F(CaptureModeTest, NoCameraShowsItsMessageAndEndsTheProgram)
{
    setenv("ORVEL_SIM_CAMERA", "none", 1);
    std::string printed;
    const Uint32 start = SDL_GetTicks();
    EXPECT_EQ(Run({}, &printed), 1);
    EXPECT_GE(SDL_GetTicks() - start, 3000u);
    EXPECT_NE(printed.find("PHOTOORVEL: Could not open video device\n"), std::string::npos);
    EXPECT_TRUE(SpriteAt(kNoCameraSprite, 105, 116, kBlack));
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(Pixel(319, 239), kBlack);
}

TEST_F(CaptureModeTest, LiveViewShowsTheConvertedFrameWithMarksAndIndicators)
{
    // 230400 bytes is 320 x 240 pixels of three bytes each, every pixel here being 10, 20, 30.
    std::vector<std::uint8_t> frame(230400);
    for (std::size_t i = 0; i < frame.size(); i += 3)
        frame[i] = 10, frame[i + 1] = 20, frame[i + 2] = 30;
    testsupport::WriteFile(dir_ / "frame.raw", frame);
    setenv("ORVEL_SIM_CAMERA", (dir_ / "frame.raw").c_str(), 1);

    Orvel_Device* camera = nullptr;
    testsupport::CaptureStdout([&] { camera = Orvel_OpenDefault(); });
    ASSERT_NE(camera, nullptr);
    effect = EFFECT_GREEN;
    freePictures = 7;
    DrawLiveView(camera);
    Orvel_Close(camera);

    // EFFECT_GREEN keeps only the second byte, 20 = 0x14, in the green position, giving 0x1400.
    EXPECT_EQ(Pixel(100, 50), 0x00001400u);
    EXPECT_EQ(Pixel(10, 10), kWhite);
    EXPECT_EQ(Pixel(175, 135), kWhite);
    // The battery sprite for the current batteryLevel and the digit 7 from freePictures are
    // checked against the green frame colour around them.
    EXPECT_TRUE(SpriteAt(BatterySprite(batteryLevel), 30, 220, 0x00001400u));
    EXPECT_TRUE(SpriteAt(DigitSprite(7), 240, 220, 0x00001400u));
}

// PresentScreen writes a dump only when a screendump folder exists. The dump is named by
// SDL_GetTicks() / 100, so 12345 ms gives c-000123.bmp.
TEST(ScreenDumpTest, DumpsAreNamedByTenthsOfASecondAndReplaceEachOther)
{
    testsupport::ScratchDir dir;
    testsupport::ChangeDirectory into(dir.path());
    PresentScreen();  // no folder: nothing written, nothing created
    EXPECT_FALSE(std::filesystem::exists("screendump"));

    std::filesystem::create_directory("screendump");
    // Two presentations within one tenth of a second leave one file.
    Uint32 before, after;
    // The remove-and-retry loop repeats until both presentations fall within one tenth.
    do {
        // A tenth that ended between the two leaves two files: start again.
        for (const auto& entry : std::filesystem::directory_iterator("screendump"))
            std::filesystem::remove(entry.path());
        before = SDL_GetTicks() / 100;
        PresentScreen();
        PresentScreen();
        after = SDL_GetTicks() / 100;
    } while (before != after);
    char name[32];
    std::snprintf(name, sizeof name, "screendump/c-%06u.bmp", before);
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("screendump"))
        ++files;
    EXPECT_EQ(files, 1);
    // A 24-bit 320x240 BMP.
    const std::string bmp = testsupport::ReadFile(name);
    // A 54-byte header plus 240 rows of 320 x 3 = 960 bytes. 960 is a multiple of four, so the
    // rows carry no padding.
    ASSERT_EQ(bmp.size(), 54u + 240u * 960u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Byte 28 of a BMP header is the low byte of the bits-per-pixel field.
    EXPECT_EQ(bmp[28], 24);
}

}  // namespace
