// The colour effects against their formulas.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "effects.h"
#include "effect_forms.h"
#include "pixel_runs.h"

namespace {

// Checks ConvertFrame against Reference, the effect formulas written with plain integer division.
// ConvertFrame turns a 320x240 camera frame of three bytes per pixel into 32-bit screen pixels.
// Fixed examples cover single colours. Exhaustive sweeps pass all 2^24 pixel values through
// ConvertFrame's grey and sepia effects and through the separate grey and sepia forms. Further
// tests check that each pixel comes from its own position, that scanlines blank rows, and that
// rows are written at a given pitch.
constexpr int kPixels = 320 * 240;

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// The documented arithmetic, with real divisions.
std::uint32_t Reference(int effect, std::uint32_t b0, std::uint32_t b1, std::uint32_t b2)
{
    switch (effect) {
    case EFFECT_GREY: {
        // Truncates: 255 + 255 + 254 = 764, and 764 / 3 = 254.
        const std::uint32_t g = (b0 + b1 + b2) / 3;
        return Rgb(g, g, g);
    }
    case EFFECT_RED: return Rgb(b0, 0, 0);
    case EFFECT_GREEN: return Rgb(0, b1, 0);
    case EFFECT_BLUE: return Rgb(0, 0, b2);
    // For 30, 60, 90 this gives 60750 / 1000 = 60, 56760 / 1000 = 56 and 64 x 240 / 1000 = 15. For
    // 255, 255, 255, red 281775 / 1000 = 281 and green 263 both wrap modulo 256 to 25 and 7, and
    // blue is 65280 / 1000 = 65.
    case EFFECT_SEPIA:
        return Rgb(((340 * b0 + 610 * b1 + 155 * b2) / 1000) % 256, ((310 * b0 + 590 * b1 + 134 * b2) / 1000) % 256,
                   (64 * (b0 + 2 * b1 + b2)) / 1000);
    default: return Rgb(b0, b1, b2);
    }
}

std::vector<std::uint32_t> Convert(const std::vector<std::uint8_t>& frame, int effect)
{
    // The screen is filled with a marker value first, so any pixel ConvertFrame leaves unwritten
    // fails the comparison.
    std::vector<std::uint32_t> screen(kPixels, 0xDEADBEEF);
    ConvertFrame(frame.data(), screen.data(), effect);
    return screen;
}

std::vector<std::uint8_t> UniformFrame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    std::vector<std::uint8_t> frame(kPixels * 3);
    for (int i = 0; i < kPixels; ++i) {
        frame[3 * i] = b0;
        frame[3 * i + 1] = b1;
        frame[3 * i + 2] = b2;
    }
    return frame;
}

struct PixelCase {
    int effect;
    std::array<std::uint8_t, 3> camera;
    std::uint32_t screen;
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << "effect " << c.effect << " on " << int(c.camera[0]) << "," << int(c.camera[1]) << "," << int(c.camera[2])
         << " gives 0x" << std::hex << c.screen << std::dec;
}

class EffectPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(EffectPixelTest, GivesTheDocumentedColour)
{
    const PixelCase c = GetParam();
    const auto screen = Convert(UniformFrame(c.camera[0], c.camera[1], c.camera[2]), c.effect);
    EXPECT_EQ(screen[0], c.screen);
    EXPECT_EQ(screen[kPixels - 1], c.screen);
}

// A test name may not contain '-', so effect -1 is named with 99.
INSTANTIATE_TEST_SUITE_P(
    Examples, EffectPixelTest,
    ::testing::Values(PixelCase{EFFECT_NORMAL, {30, 60, 90}, 0x001E3C5A}, PixelCase{EFFECT_GREY, {30, 60, 90}, Rgb(60, 60, 60)},
                      PixelCase{EFFECT_RED, {30, 60, 90}, Rgb(30, 0, 0)}, PixelCase{EFFECT_GREEN, {30, 60, 90}, Rgb(0, 60, 0)},
                      PixelCase{EFFECT_BLUE, {30, 60, 90}, Rgb(0, 0, 90)}, PixelCase{EFFECT_SEPIA, {30, 60, 90}, Rgb(60, 56, 15)},
                      PixelCase{EFFECT_SEPIA, {255, 255, 255}, Rgb(25, 7, 65)}, PixelCase{EFFECT_SEPIA, {0, 0, 0}, 0},
                      PixelCase{EFFECT_GREY, {255, 255, 254}, Rgb(254, 254, 254)},
                      // Effect numbers outside 1..6 convert as the normal picture.
                      PixelCase{7, {1, 2, 3}, 0x00010203}, PixelCase{-1, {1, 2, 3}, 0x00010203}),
    [](const auto& info) {
        const PixelCase& c = info.param;
        return "effect" + std::to_string(c.effect < 0 ? 99 : c.effect) + "_" + std::to_string(c.camera[0]) + "_" +
               std::to_string(c.camera[1]) + "_" + std::to_string(c.camera[2]);
    });

// Every possible camera pixel through `convert` (a frame in, its screen out),
// in each of the four places of a group of four pixels that come from three
// words.
template <typename Conversion>
void ExpectExactForEveryPixel(int effect, Conversion convert)
{
    std::vector<std::uint8_t> frame(kPixels * 3);
    std::vector<std::uint32_t> screen(kPixels);
    // The place loop shifts each frame by one pixel, and start advances in whole frames of 76800
    // values. It takes 219 frames per place to cover 2^24 values; the last frame wraps through the
    // 0xFFFFFF mask. Because 76800 is a multiple of four, at place 1 a value v lands at a position
    // of (v + 1) mod 4, so every value is tried in each of the four positions of a 12-byte group.
    for (std::uint32_t place = 0; place < 4; ++place) {
        for (std::uint32_t start = 0; start < (1u << 24); start += kPixels) {
            // Pixel j shows value start + j - place, so that a value v lies at place (v + place) mod 4.
            auto valueAt = [&](std::uint32_t j) { return (start + (j + kPixels - place) % kPixels) & 0xFFFFFF; };
            for (std::uint32_t j = 0; j < kPixels; ++j) {
                const std::uint32_t v = valueAt(j);
                frame[3 * j] = static_cast<std::uint8_t>(v >> 16);
                frame[3 * j + 1] = static_cast<std::uint8_t>(v >> 8);
                frame[3 * j + 2] = static_cast<std::uint8_t>(v);
            }
            convert(frame.data(), screen.data());
            for (std::uint32_t j = 0; j < kPixels; ++j) {
                if (screen[j] != Reference(effect, frame[3 * j], frame[3 * j + 1], frame[3 * j + 2])) {
                    // FAIL returns from this function, so only the first mismatch is reported.
                    FAIL() << "effect " << effect << " pixel " << std::hex << valueAt(j) << " at place " << j % 4
                           << " gave " << screen[j];
                }
            }
        }
    }
}

// The effects whose divisions are done by multiplication, as this build
// converts them, and the handheld's forms where the desktop ships others.
TEST(EffectExhaustiveTest, DivisionsAreExactForEveryPixel)
{
    for (const int effect : {EFFECT_GREY, EFFECT_SEPIA}) {
        ExpectExactForEveryPixel(effect, [effect](const std::uint8_t* frame, std::uint32_t* screen) {
            ConvertFrame(frame, screen, effect);
        });
    }
    // ByWords is driven through ConvertRun over the whole frame in one run, while ByBytes is
    // called pixel by pixel on a three-byte stride.
    ExpectExactForEveryPixel(EFFECT_GREY, [](const std::uint8_t* frame, std::uint32_t* screen) {
        pixels::ConvertRun<grey::ByWords>(frame, screen, kPixels);
    });
    ExpectExactForEveryPixel(EFFECT_GREY, [](const std::uint8_t* frame, std::uint32_t* screen) {
        const grey::ByBytes form;
        for (int i = 0; i < kPixels; ++i)
            screen[i] = form.Pixel(frame + 3 * i);
    });
}

// Sepia's two forms, the handheld's and the desktop's, pixel by pixel.
template <typename Form>
void ExpectSepiaExact()
{
    // Each value is checked as a single pixel, so no position within a group of four is involved.
    const Form form;
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        const std::uint8_t p[3] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v)};
        if (form.Pixel(p) != Reference(EFFECT_SEPIA, p[0], p[1], p[2]))
            FAIL() << "pixel " << std::hex << v << " gave " << form.Pixel(p);
    }
}
TEST(EffectExhaustiveTest, SepiaFormsAreExactForEveryPixel)
{
    ExpectSepiaExact<sepia::ByProducts>();
    ExpectSepiaExact<sepia::ByShares>();
}

TEST(EffectTest, EveryPixelComesFromItsOwnPositionWithTheTopByteClear)
{
    std::vector<std::uint8_t> frame(kPixels * 3);
    // The byte pattern changes from byte to byte, and i / 960 adds the row number. A pixel taken
    // from the wrong place or with its bytes swapped therefore gives a different colour.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 31 + i / 960);
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const auto screen = Convert(frame, effect);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int i = y * 320 + x;
                // EFFECT_SCANLINES blanks rows where y % 4 is 2 or 3. In every other case,
                // including the rows scanlines keep, the expected colour is Reference's, which for
                // scanlines falls to the plain picture.
                const std::uint32_t expected = effect == EFFECT_SCANLINES && (y % 4) >= 2
                                                   ? 0
                                                   : Reference(effect, frame[3 * i], frame[3 * i + 1], frame[3 * i + 2]);
                ASSERT_EQ(screen[i], expected) << "effect " << effect << " at " << x << "," << y;
                ASSERT_EQ(screen[i] >> 24, 0u);
            }
        }
    }
}

TEST(EffectTest, ScanlinesKeepPictureRowsInPlace)
{
    std::vector<std::uint8_t> frame(kPixels * 3);
    // Each row is filled with its number plus one, so the value seen on screen tells which source
    // row it came from.
    for (int y = 0; y < 240; ++y)
        std::fill_n(frame.begin() + y * 960, 960, static_cast<std::uint8_t>(y + 1));
    const auto screen = Convert(frame, EFFECT_SCANLINES);
    for (const int y : {0, 1, 4, 5, 236, 237})
        EXPECT_EQ(screen[y * 320 + 17], Rgb(y + 1, y + 1, y + 1)) << y;
    for (const int y : {2, 3, 6, 7, 238, 239})
        EXPECT_EQ(screen[y * 320 + 17], 0u) << y;
}

TEST(EffectTest, WritesThroughThePitchAndNotBetweenRows)
{
    // A pitch of 330 words, passed as 1320 bytes, leaves ten spare words after each 320-pixel row.
    // Those spare words must keep the marker value.
    constexpr std::size_t kPitchWords = 330;
    const auto frame = UniformFrame(1, 2, 3);
    std::vector<std::uint32_t> surface(kPitchWords * 240, 0xDEADBEEF);
    ConvertFrame(frame.data(), surface.data(), EFFECT_NORMAL, kPitchWords * 4);
    for (std::size_t y = 0; y < 240; ++y) {
        EXPECT_EQ(surface[y * kPitchWords], 0x00010203u);
        EXPECT_EQ(surface[y * kPitchWords + 319], 0x00010203u);
        EXPECT_EQ(surface[y * kPitchWords + 320], 0xDEADBEEFu);
    }
}

}  // namespace
