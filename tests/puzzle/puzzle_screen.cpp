/*
 * Gives the puzzle tests a screen and a camera. ScreenEnvironment brings up SDL on the dummy
 * driver once per test program, with a 320x240 32-bit mode in the global `screen`. CameraTest
 * writes a frame whose every pixel encodes its own position, and points the simulated camera and
 * its log at that file. Tests then open the global `camera` through OpenCamera, read or paint
 * `screen` with Pixel and FillScreen, and count frames from the log. TearDown closes any camera
 * still open.
 */
#include "puzzle_screen.h"

#include <cstdlib>

#include "sdl_buttons.h"
#include "state.h"

namespace puzzle_test {

namespace {

std::vector<std::uint8_t> PositionFrame()
{
    std::vector<std::uint8_t> frame;
    frame.reserve(320 * 240 * 3);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t pixel = FramePixel(x, y);
            frame.push_back(static_cast<std::uint8_t>(pixel >> 16));
            frame.push_back(static_cast<std::uint8_t>(pixel >> 8));
            frame.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    return frame;
}

}  // namespace

std::uint32_t FramePixel(int x, int y)
{
    // For x 300 and y 10: 44 << 16, 10 << 8 and 0x80 | 1 give 0x2C0A81. Any x below 320 makes the
    // low byte 0x80 or 0x81.
    return static_cast<std::uint32_t>((x & 0xFF) << 16 | y << 8 | 0x80 | x >> 8);
}

std::uint32_t Pixel(int x, int y)
{
    // Rows are stepped by pitch in bytes, which may be wider than 320 pixels.
    const auto* row = static_cast<const std::uint8_t*>(screen->pixels) + y * screen->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

void FillScreen(std::uint32_t colour)
{
    SDL_FillRect(screen, nullptr, colour);
}

void QueueEvent(SDL_Event event)
{
    // A failed push records a fatal failure, but returns only from this helper, not from the
    // calling test.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

void QueueButtons(const std::vector<int>& buttons)
{
    ASSERT_TRUE(testsupport::QueueButtons(buttons));
}

void CameraTest::SetUp()
{
    testsupport::WriteFile(dir_ / "frame.raw", PositionFrame());
    setenv("ORVEL_SIM_CAMERA", (dir_ / "frame.raw").c_str(), 1);
    setenv("ORVEL_SIM_FPS", "0", 1);
    setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
    // Drops events left by earlier tests, so the queued buttons are the only ones the loop sees.
    SDL_Event drain;
    while (SDL_PollEvent(&drain)) {
    }
}

void CameraTest::TearDown()
{
    if (camera != nullptr)
        Orvel_Close(camera);
    camera = nullptr;
    unsetenv("ORVEL_SIM_LOG");
}

void CameraTest::OpenCamera()
{
    testsupport::CaptureStdout([] { camera = Orvel_OpenDefault(); });
    ASSERT_NE(camera, nullptr);
}

int CameraTest::FramesRead() const
{
    return testsupport::CountEvents(testsupport::SimLogEvents(log_), "video0 read");
}

void ScreenEnvironment::SetUp()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(320, 240, 32, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
}

}  // namespace puzzle_test

// The screen programs set up SDL once for all their tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new puzzle_test::ScreenEnvironment);
    return RUN_ALL_TESTS();
}
