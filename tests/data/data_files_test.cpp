// The committed images, loaded as the photo program loads them (IMG_Load), checked for what the
// program relies on: full-screen start images and a sprite sheet whose regions hold drawable sprites
// with the magenta colour key around them.
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface Load(const std::string& name)
{
    return Surface(IMG_Load((std::string(ORVEL_DATA_DIR) + "/" + name).c_str()), &SDL_FreeSurface);
}

struct Colour {
    Uint8 r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

constexpr Colour kMagenta{255, 0, 255};

Colour PixelAt(const SDL_Surface& surface, int x, int y)
{
    const int bytes = surface.format->BytesPerPixel;
    Uint32 value = 0;  // the host is little-endian: the pixel's low byte comes first
    std::memcpy(&value, static_cast<const Uint8*>(surface.pixels) + y * surface.pitch + x * bytes, bytes);
    Colour colour;
    SDL_GetRGB(value, surface.format, &colour.r, &colour.g, &colour.b);
    return colour;
}

struct Region {
    const char* name;
    int x, y, width, height;
};

constexpr Region kDigits[] = {{"digit 0", 0, 0, 7, 11},  {"digit 1", 7, 0, 7, 11},  {"digit 2", 14, 0, 7, 11},
                              {"digit 3", 21, 0, 7, 11}, {"digit 4", 28, 0, 7, 11}, {"digit 5", 35, 0, 7, 11},
                              {"digit 6", 42, 0, 7, 11}, {"digit 7", 49, 0, 7, 11}, {"digit 8", 56, 0, 7, 11},
                              {"digit 9", 63, 0, 7, 11}};
constexpr Region kBatteries[] = {{"battery 0", 77, 0, 18, 11},
                                 {"battery 1", 95, 0, 18, 11},
                                 {"battery 2", 113, 0, 18, 11},
                                 {"battery 3", 131, 0, 18, 11}};
constexpr Region kMessages[] = {{"empty album", 0, 11, 74, 10}, {"no camera", 0, 21, 109, 8}};

class DataFilesOsd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(sheet, nullptr) << IMG_GetError(); }

    bool Inside(const Region& region) const
    {
        return region.x >= 0 && region.y >= 0 && region.x + region.width <= sheet->w &&
               region.y + region.height <= sheet->h;
    }

    bool SamePixels(const Region& a, const Region& b) const
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!(PixelAt(*sheet, a.x + x, a.y + y) == PixelAt(*sheet, b.x + x, b.y + y)))
                    return false;
        return true;
    }

    Surface sheet = Load("osd.bmp");
};

TEST(DataFiles, StartImagesAreFullScreen)
{
    for (const char* name : {"splash.png", "keys.png"}) {
        Surface image = Load(name);
        ASSERT_NE(image, nullptr) << name << ": " << IMG_GetError();
        EXPECT_EQ(image->w, 320) << name;
        EXPECT_EQ(image->h, 240) << name;
    }
}

TEST_F(DataFilesOsd, IsA24BitBitmapHoldingEveryRegion)
{
    EXPECT_EQ(sheet->format->BitsPerPixel, 24);
    EXPECT_GE(sheet->w, 149);
    EXPECT_GE(sheet->h, 29);
}

// Every sprite lies inside the sheet, has something to draw and leaves the screen showing
// through somewhere (at least at its corners or around its text).
TEST_F(DataFilesOsd, EverySpriteHasDrawnAndTransparentPixels)
{
    for (const auto& group : {std::span<const Region>(kDigits), std::span<const Region>(kBatteries),
                              std::span<const Region>(kMessages)}) {
        for (const Region& region : group) {
            ASSERT_TRUE(Inside(region)) << region.name;
            int transparent = 0;
            for (int y = region.y; y < region.y + region.height; ++y)
                for (int x = region.x; x < region.x + region.width; ++x)
                    transparent += PixelAt(*sheet, x, y) == kMagenta;
            EXPECT_GT(transparent, 0) << region.name;
            EXPECT_LT(transparent, region.width * region.height) << region.name;
        }
    }
}

// Each digit and each battery level must be told apart from the others of its kind.
TEST_F(DataFilesOsd, SpritesOfOneKindDifferFromOneAnother)
{
    for (const auto& group : {std::span<const Region>(kDigits), std::span<const Region>(kBatteries)}) {
        for (std::size_t a = 0; a < group.size(); ++a)
            for (std::size_t b = a + 1; b < group.size(); ++b)
                EXPECT_FALSE(SamePixels(group[a], group[b])) << group[a].name << " and " << group[b].name;
    }
}

// The colour key is exact: a colour merely close to magenta would show as a pink fringe.
TEST_F(DataFilesOsd, NoPixelIsNearlyMagenta)
{
    for (int y = 0; y < sheet->h; ++y) {
        for (int x = 0; x < sheet->w; ++x) {
            const Colour pixel = PixelAt(*sheet, x, y);
            const bool nearlyMagenta = pixel.r > 192 && pixel.g < 64 && pixel.b > 192;
            EXPECT_FALSE(nearlyMagenta && !(pixel == kMagenta)) << "pixel " << x << "," << y;
        }
    }
}

}  // namespace
