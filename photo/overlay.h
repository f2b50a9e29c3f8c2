// What the viewfinder draws over the picture, and the sprite sheet's regions.
#pragma once

#include <cstdint>

struct SpriteRegion {
    int x, y, width, height;
};

constexpr SpriteRegion DigitSprite(int digit) { return {7 * digit, 0, 7, 11}; }
constexpr SpriteRegion BatterySprite(int level) { return {77 + 18 * level, 0, 18, 11}; }
constexpr SpriteRegion kEmptyAlbumSprite{0, 11, 74, 10};
constexpr SpriteRegion kNoCameraSprite{0, 21, 109, 8};

// Draws a sprite of the sheet at (x, y) of the screen.
void DrawSprite(const SpriteRegion& sprite, int x, int y);

// The eight white corner marks of the outer and the centre frame.
void DrawFramingMarks(std::uint32_t* pixels, int pitchWords);
// The battery icon of batteryLevel at (30, 220).
void DrawBatteryIcon();
// freePictures in digits from (240, 220), at most nine characters.
void DrawFreePictures();
