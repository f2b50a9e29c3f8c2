/*
 * Gives the tests a 320x240x32 SDL screen on the dummy driver and puts a sprite sheet in `osd`.
 * Each sprite has a solid SpriteColour inside and a keyed-out magenta border.
 * ScreenEnvironment::SetUp must run before Pixel, FillScreen or SpriteAt touch `screen`.
 */
#include "sdl_screen.h"

#include <cstdlib>

#include "screen.h"
#include "state.h"

namespace photo_test {

namespace {

constexpr std::uint32_t kMagenta = 0x00FF00FF;

// Maps 0 to 9 to the digits, 10 to 13 to battery levels 0 to 3, 14 to the empty album and 15 to no
// camera, which is why kSpriteCount is 16.
SpriteRegion AllSprites(int i)
{
    if (i < 10)
        return DigitSprite(i);
    if (i < 14)
        return BatterySprite(i - 10);
    return i == 14 ? kEmptyAlbumSprite : kNoCameraSprite;
}
constexpr int kSpriteCount = 16;

}  // namespace

std::uint32_t SpriteColour(const SpriteRegion& region)
{
    // Distinct, never magenta, never black or white.
    return 0x00102030u + static_cast<std::uint32_t>(region.x) * 0x010300u + static_cast<std::uint32_t>(region.y) * 0x07u;
}

std::uint32_t Pixel(int x, int y)
{
    return SurfaceRow(screen, y)[x];
}

void FillScreen(std::uint32_t colour)
{
    SDL_FillRect(screen, nullptr, colour);
}

::testing::AssertionResult SpriteAt(const SpriteRegion& region, int x, int y, std::uint32_t background)
{
    const std::uint32_t colour = SpriteColour(region);
    // Scans one pixel beyond each side, so the sprite must sit at least one pixel inside the
    // screen; with width 5, dx runs -1 to 5 and only dx 1 to 3 expect the sprite colour, while the
    // rest expect the background.
    for (int dy = -1; dy <= region.height; ++dy) {
        for (int dx = -1; dx <= region.width; ++dx) {
            const bool frame = dx <= 0 || dy <= 0 || dx >= region.width - 1 || dy >= region.height - 1;
            const std::uint32_t want = frame ? background : colour;
            const std::uint32_t got = Pixel(x + dx, y + dy);
            if (got != want)
                return ::testing::AssertionFailure() << "pixel (" << x + dx << ", " << y + dy << ") is " << std::hex
                                                     << got << ", expected " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

void ScreenEnvironment::SetUp()
{
    // Set before SDL_Init so the tests need no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(320, 240, 32, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();

    // Each sprite: a one-pixel magenta frame round a solid inside.
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 160, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(sheet, nullptr, kMagenta);
    for (int i = 0; i < kSpriteCount; ++i) {
        const SpriteRegion r = AllSprites(i);
        SDL_Rect inside{static_cast<Sint16>(r.x + 1), static_cast<Sint16>(r.y + 1), static_cast<Uint16>(r.width - 2),
                        static_cast<Uint16>(r.height - 2)};
        SDL_FillRect(sheet, &inside, SpriteColour(r));
    }
    osd = SDL_DisplayFormat(sheet);
    SDL_FreeSurface(sheet);
    // Keys magenta in osd's converted format, so each sprite's border is skipped when it is
    // blitted.
    SDL_SetColorKey(osd, SDL_SRCCOLORKEY, SDL_MapRGB(osd->format, 255, 0, 255));
}

}  // namespace photo_test

// The screen programs set up SDL once for all their tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new photo_test::ScreenEnvironment);
    return RUN_ALL_TESTS();
}
