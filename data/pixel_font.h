// Hand-drawn bitmap fonts: small enough to read in the source and to change by hand.
#pragma once

#include <span>
#include <string_view>

#include "canvas.h"

// Characters of the text font beyond ASCII: arrows pointing up, left, down and right.
inline constexpr char kArrowUp = '\x01';
inline constexpr char kArrowLeft = '\x02';
inline constexpr char kArrowDown = '\x03';
inline constexpr char kArrowRight = '\x04';

struct Glyph {
    char code;
    std::string_view rows;  // width x height characters, row after row; '#' is a set pixel
};

class PixelFont {
public:
    constexpr PixelFont(int width, int height, std::span<const Glyph> glyphs)
        : width_(width), height_(height), glyphs_(glyphs)
    {
    }

    int height(int scale = 1) const { return height_ * scale; }
    // Glyphs stand one (scaled) pixel apart; the last one has no gap after it.
    int TextWidth(std::string_view text, int scale = 1) const;
    // The text as a mask, each font pixel drawn as a scale x scale square.
    // A character the font lacks is an error: the generator must not draw a blank silently.
    Mask Render(std::string_view text, int scale = 1) const;

private:
    const Glyph& Find(char code) const;

    int width_, height_;
    std::span<const Glyph> glyphs_;
};

// 5x7 capitals, digits, punctuation and arrows for all text.
const PixelFont& TextFont();
// 5x9 digits for the picture counter drawn over the viewfinder.
const PixelFont& DigitFont();
