// What the viewfinder draws over the picture.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "overlay.h"
#include "screen.h"
#include "sdl_screen.h"
#include "state.h"

namespace {

using photo_test::FillScreen;
using photo_test::Pixel;
using photo_test::SpriteAt;

// A ground colour other than white, so every pixel a drawing touches shows up as changed.
constexpr std::uint32_t kGround = 0x00336699;

TEST(OverlayTest, FramingMarksSetExactlyTheirPixels)
{
    FillScreen(kGround);
    DrawFramingMarks(static_cast<std::uint32_t*>(screen->pixels), screen->pitch / 4);

    std::set<std::pair<int, int>> expected;
    // Each mark is an L of two 10-pixel arms from the corner (x, y): one horizontal in direction
    // dx and one vertical in direction dy. Both arms include the corner, so the set gains 19
    // distinct pixels per mark.
    const auto arms = [&](int x, int y, int dx, int dy) {
        for (int k = 0; k < 10; ++k) {
            expected.insert({x + dx * k, y});
            expected.insert({x, y + dy * k});
        }
    };
    // The first four marks sit at the screen's corners and the last four around its centre, giving
    // 8 × 19 = 152 pixels.
    arms(10, 10, 1, 1), arms(310, 10, -1, 1), arms(10, 230, 1, -1), arms(310, 230, -1, -1);
    arms(145, 105, 1, 1), arms(175, 105, -1, 1), arms(145, 135, 1, -1), arms(175, 135, -1, -1);
    ASSERT_EQ(expected.size(), 8u * 19u);

    // Every pixel of the 320×240 screen is checked, so the test fails on any stray pixel as well
    // as on any missing one.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), expected.count({x, y}) ? kWhite : kGround) << x << "," << y;
    }
    // The arms' extents.
    for (const auto& [x, y] : std::set<std::pair<int, int>>{{19, 10}, {301, 10}, {10, 221}, {154, 105}, {166, 135}, {175, 126}})
        EXPECT_EQ(Pixel(x, y), kWhite) << x << "," << y;
}

TEST(OverlayTest, FreePicturesAreDrawnDigitByDigit)
{
    FillScreen(kGround);
    freePictures = 999999;
    DrawFreePictures();
    // Six nines at a 7-pixel pitch from x = 240 on row 220. The check below shows that nothing is
    // drawn past the sixth.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SpriteAt(DigitSprite(9), 240 + 7 * i, 220, kGround)) << i;
    EXPECT_EQ(Pixel(240 + 7 * 6 + 1, 221), kGround);

    FillScreen(kGround);
    freePictures = 4071;
    DrawFreePictures();
    // 4071 is drawn from x = 240 with no leading zeros or padding.
    EXPECT_TRUE(SpriteAt(DigitSprite(4), 240, 220, kGround));
    EXPECT_TRUE(SpriteAt(DigitSprite(0), 247, 220, kGround));
    EXPECT_TRUE(SpriteAt(DigitSprite(7), 254, 220, kGround));
    EXPECT_TRUE(SpriteAt(DigitSprite(1), 261, 220, kGround));
}

TEST(OverlayTest, CounterKeepsAPlaceForAMinusSignAndStopsAtNineCharacters)
{
    FillScreen(kGround);
    freePictures = -42;
    DrawFreePictures();
    // With a negative count, the first slot (x 240–246) stays ground at this pixel, and the digits
    // begin one slot later at 247.
    EXPECT_EQ(Pixel(243, 225), kGround);
    EXPECT_TRUE(SpriteAt(DigitSprite(4), 247, 220, kGround));
    EXPECT_TRUE(SpriteAt(DigitSprite(2), 254, 220, kGround));

    FillScreen(kGround);
    freePictures = 1234567890;
    DrawFreePictures();
    // The ninth character, '9', lands at 240 + 56 = 296. The tenth slot, from 303, stays empty.
    EXPECT_TRUE(SpriteAt(DigitSprite(9), 240 + 7 * 8, 220, kGround));
    EXPECT_EQ(Pixel(240 + 7 * 9 + 3, 225), kGround);  // the tenth character is not drawn
}

TEST(OverlayTest, BatteryIconOfEachLevel)
{
    for (int level = 0; level < 4; ++level) {
        FillScreen(kGround);
        batteryLevel = level;
        DrawBatteryIcon();
        EXPECT_TRUE(SpriteAt(BatterySprite(level), 30, 220, kGround)) << level;
    }
    // Level 3's sprite lies 54 = 3 × 18 pixels right of level 0's in the sheet, one 18-pixel step
    // per level.
    EXPECT_EQ(BatterySprite(0).x, 77);
    EXPECT_EQ(BatterySprite(3).x, 131);
}

}  // namespace
