// The photo program's screen and sprite sheet for tests: SDL's dummy video
// driver, the program's 320x240x32 mode and a sheet whose every sprite is a
// solid, distinct colour in a magenta frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include <SDL.h>

#include "overlay.h"

namespace photo_test {

// The colour a region's sprite is drawn in, away from its transparent frame.
std::uint32_t SpriteColour(const SpriteRegion& region);
// True when the sprite sits on the screen with its top-left corner at (x, y):
// its solid inside is there, its magenta frame left the screen alone.
::testing::AssertionResult SpriteAt(const SpriteRegion& region, int x, int y, std::uint32_t background);

std::uint32_t Pixel(int x, int y);
void FillScreen(std::uint32_t colour);

// Sets up SDL, `screen` and `osd` once per test program.
class ScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

}  // namespace photo_test
