#include "overlay.h"

#include <cstdio>

#include "screen.h"
#include "state.h"

namespace {

constexpr int kArmLength = 10;

struct Corner {
    int x, y;
    int dx, dy;  // directions of the two arms, towards the inside of the frame
};

constexpr Corner kCorners[] = {
    {10, 10, 1, 1},     {310, 10, -1, 1},   {10, 230, 1, -1},   {310, 230, -1, -1},  // outer frame
    {145, 105, 1, 1},   {175, 105, -1, 1},  {145, 135, 1, -1},  {175, 135, -1, -1},  // centre frame
};

constexpr int kIndicatorY = 220;
constexpr int kBatteryX = 30;
constexpr int kCounterX = 240;
constexpr int kCounterCharacters = 9;

}  // namespace

void DrawSprite(const SpriteRegion& sprite, int x, int y)
{
    BlitRegion(osd, screen, sprite.x, sprite.y, x, y, sprite.width, sprite.height);
}

void DrawFramingMarks(std::uint32_t* pixels, int pitchWords)
{
    for (const Corner& corner : kCorners) {
        for (int k = 0; k < kArmLength; ++k) {
            pixels[corner.y * pitchWords + corner.x + corner.dx * k] = kWhite;
            pixels[(corner.y + corner.dy * k) * pitchWords + corner.x] = kWhite;
        }
    }
}

void DrawBatteryIcon()
{
    DrawSprite(BatterySprite(batteryLevel), kBatteryX, kIndicatorY);
}

void DrawFreePictures()
{
    char text[12];
    std::snprintf(text, sizeof text, "%d", freePictures);
    for (int i = 0; i < kCounterCharacters && text[i] != '\0'; ++i) {
        // A character that is not a digit (a minus sign) keeps its place blank.
        if (text[i] >= '0' && text[i] <= '9')
            DrawSprite(DigitSprite(text[i] - '0'), kCounterX + 7 * i, kIndicatorY);
    }
}
