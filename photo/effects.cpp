// The effects run once per viewfinder frame over 76800 pixels on a processor
// without a divide instruction, so every division by a constant is done as a
// multiplication and a shift, checked below to give the quotient exactly over
// every value the effect can produce.
#include "effects.h"

#include "screen.h"

namespace {

constexpr int kFrameRowBytes = kScreenWidth * 3;

// x / divisor as ((x >> preShift) * multiplier) >> shift.
struct Reciprocal {
    unsigned preShift;
    std::uint32_t multiplier;
    unsigned shift;
    constexpr std::uint32_t Divide(std::uint32_t x) const { return ((x >> preShift) * multiplier) >> shift; }
};

// True when `r` divides every x in 0..max by `divisor` exactly, without the
// product leaving 32 bits. Nested loops keep each loop short for the compiler.
constexpr bool ExactUpTo(Reciprocal r, std::uint32_t divisor, std::uint32_t max)
{
    if (std::uint64_t{max >> r.preShift} * r.multiplier > 0xFFFFFFFFu)
        return false;
    for (std::uint32_t high = 0; high <= max / 1024; ++high) {
        for (std::uint32_t low = 0; low < 1024; ++low) {
            const std::uint32_t x = high * 1024 + low;
            if (x <= max && r.Divide(x) != x / divisor)
                return false;
        }
    }
    return true;
}

// Grey: (b0 + b1 + b2) / 3, sums up to 765.
constexpr Reciprocal kThird{0, 683, 11};
static_assert(ExactUpTo(kThird, 3, 3 * 255));
// Sepia: weighted sums / 1000; red's weights add up to 1105, green's to 1034,
// blue's to 256. No 32-bit multiplier alone is exact that far, but x / 8 / 125
// is x / 1000 and the smaller quotient has one.
constexpr Reciprocal kThousandth{3, 33555, 22};
static_assert(ExactUpTo(kThousandth, 1000, 1105 * 255));

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r << 16 | g << 8 | b;
}

struct Normal {
    std::uint32_t operator()(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) const { return Pack(b0, b1, b2); }
};
struct Grey {
    std::uint32_t operator()(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) const
    {
        return kThird.Divide(b0 + b1 + b2) * 0x010101u;
    }
};
struct Red {
    std::uint32_t operator()(std::uint32_t b0, std::uint32_t, std::uint32_t) const { return b0 << 16; }
};
struct Green {
    std::uint32_t operator()(std::uint32_t, std::uint32_t b1, std::uint32_t) const { return b1 << 8; }
};
struct Blue {
    std::uint32_t operator()(std::uint32_t, std::uint32_t, std::uint32_t b2) const { return b2; }
};
// Red and green keep only their low 8 bits: bright pixels wrap round.
struct Sepia {
    std::uint32_t operator()(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) const
    {
        const std::uint32_t r = kThousandth.Divide(340 * b0 + 610 * b1 + 155 * b2) & 0xFF;
        const std::uint32_t g = kThousandth.Divide(310 * b0 + 590 * b1 + 134 * b2) & 0xFF;
        const std::uint32_t b = kThousandth.Divide(64 * (b0 + 2 * b1 + b2));
        return Pack(r, g, b);
    }
};

template <typename Effect>
void ConvertRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target, Effect effect)
{
    for (int x = 0; x < kScreenWidth; ++x)
        target[x] = effect(source[3 * x], source[3 * x + 1], source[3 * x + 2]);
}

// Scanlines show camera rows 0, 1, 4, 5, ... in place and black between them.
bool IsScanline(int y)
{
    return (y & 2) != 0;
}

template <typename Effect>
void ConvertRows(const std::uint8_t* frame, std::uint8_t* pixels, std::size_t pitch, Effect effect,
                 bool scanlines = false)
{
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
        if (scanlines && IsScanline(y)) {
            for (int x = 0; x < kScreenWidth; ++x)
                target[x] = kBlack;
        } else {
            ConvertRow(frame + y * kFrameRowBytes, target, effect);
        }
    }
}

}  // namespace

void ConvertFrame(const std::uint8_t* frame, std::uint32_t* pixels, int effect, std::size_t pitch)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    switch (effect) {
    case EFFECT_GREY: ConvertRows(frame, bytes, pitch, Grey{}); break;
    case EFFECT_RED: ConvertRows(frame, bytes, pitch, Red{}); break;
    case EFFECT_GREEN: ConvertRows(frame, bytes, pitch, Green{}); break;
    case EFFECT_BLUE: ConvertRows(frame, bytes, pitch, Blue{}); break;
    case EFFECT_SCANLINES: ConvertRows(frame, bytes, pitch, Normal{}, true); break;
    case EFFECT_SEPIA: ConvertRows(frame, bytes, pitch, Sepia{}); break;
    default: ConvertRows(frame, bytes, pitch, Normal{}); break;
    }
}
