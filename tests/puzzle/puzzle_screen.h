// The puzzle's screen and camera for tests: SDL's dummy video driver, the
// program's 320x240x32 mode, and the virtual handheld's camera serving one
// known frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "capture.h"

namespace puzzle_test {

// The frame's pixel at (x, y) as the screen shows it: its bytes name the
// position (x low, y, x high with the top bit set), so it is never black or white.
std::uint32_t FramePixel(int x, int y);

std::uint32_t Pixel(int x, int y);
void FillScreen(std::uint32_t colour);

void QueueButtons(const std::vector<int>& buttons);
void QueueEvent(SDL_Event event);

// Serves the known frame from the virtual camera and logs the device requests.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the camera into `camera`.
    void OpenCamera();
    // Frames read from the camera so far.
    int FramesRead() const;

    testsupport::ScratchDir dir_;
    std::string log_ = dir_ / "sim.log";
};

// Sets up SDL and `screen` once per test program.
class ScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

}  // namespace puzzle_test
