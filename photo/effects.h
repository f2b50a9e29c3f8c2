// The viewfinder's colour effects: camera frame in, screen words out.
#pragma once

#include <cstddef>
#include <cstdint>

enum Effect {
    EFFECT_NORMAL = 0,
    EFFECT_GREY = 1,
    EFFECT_RED = 2,
    EFFECT_GREEN = 3,
    EFFECT_BLUE = 4,
    EFFECT_SCANLINES = 5,
    EFFECT_SEPIA = 6,
};
constexpr int kEffectCount = 7;

// Converts the 320x240 camera frame (3 bytes b0, b1, b2 per pixel, rows
// without gaps) into 320x240 screen words 0x00RRGGBB through the effect; the
// first byte shows as red. Rows of `pixels` lie `pitch` bytes apart. Any
// effect number outside 1..6 converts as EFFECT_NORMAL.
void ConvertFrame(const std::uint8_t* frame, std::uint32_t* pixels, int effect, std::size_t pitch = 320 * 4);

// The bytes of lookup tables ConvertFrame reads under the effect, at most.
std::size_t EffectTableBytes(int effect);
