// The colour effects as first written, kept beside the optimised ones so that
// every figure has its baseline in the same run: per pixel three byte loads,
// and each division by a constant done as a multiplication and a shift.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects.h"

namespace plain {

// x / divisor as ((x >> preShift) * multiplier) >> shift.
struct Reciprocal {
    unsigned preShift;
    std::uint32_t multiplier;
    unsigned shift;
    constexpr std::uint32_t Divide(std::uint32_t x) const { return ((x >> preShift) * multiplier) >> shift; }
};
// x / 3 for sums up to 765; x / 1000 as x / 8 / 125 for sums up to 1105 * 255.
constexpr Reciprocal kThird{0, 683, 11};
constexpr Reciprocal kThousandth{3, 33555, 22};

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r << 16 | g << 8 | b;
}

inline std::uint32_t Convert(int effect, std::uint32_t b0, std::uint32_t b1, std::uint32_t b2)
{
    switch (effect) {
    case EFFECT_GREY: return kThird.Divide(b0 + b1 + b2) * 0x010101u;
    case EFFECT_RED: return b0 << 16;
    case EFFECT_GREEN: return b1 << 8;
    case EFFECT_BLUE: return b2;
    case EFFECT_SEPIA:
        return Pack(kThousandth.Divide(340 * b0 + 610 * b1 + 155 * b2) & 0xFF,
                    kThousandth.Divide(310 * b0 + 590 * b1 + 134 * b2) & 0xFF, kThousandth.Divide(64 * (b0 + 2 * b1 + b2)));
    default: return Pack(b0, b1, b2);
    }
}

template <int Effect>
void ConvertRows(const std::uint8_t* frame, std::uint8_t* pixels, std::size_t pitch)
{
    for (int y = 0; y < 240; ++y) {
        auto* __restrict target = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
        const std::uint8_t* __restrict source = frame + y * 960;
        if (Effect == EFFECT_SCANLINES && (y & 2) != 0) {
            for (int x = 0; x < 320; ++x)
                target[x] = 0;
        } else {
            for (int x = 0; x < 320; ++x)
                target[x] = Convert(Effect, source[3 * x], source[3 * x + 1], source[3 * x + 2]);
        }
    }
}

inline void ConvertFrame(const std::uint8_t* frame, std::uint32_t* pixels, int effect, std::size_t pitch = 320 * 4)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    switch (effect) {
    case EFFECT_GREY: ConvertRows<EFFECT_GREY>(frame, bytes, pitch); break;
    case EFFECT_RED: ConvertRows<EFFECT_RED>(frame, bytes, pitch); break;
    case EFFECT_GREEN: ConvertRows<EFFECT_GREEN>(frame, bytes, pitch); break;
    case EFFECT_BLUE: ConvertRows<EFFECT_BLUE>(frame, bytes, pitch); break;
    case EFFECT_SCANLINES: ConvertRows<EFFECT_SCANLINES>(frame, bytes, pitch); break;
    case EFFECT_SEPIA: ConvertRows<EFFECT_SEPIA>(frame, bytes, pitch); break;
    default: ConvertRows<EFFECT_NORMAL>(frame, bytes, pitch); break;
    }
}

}  // namespace plain
