// Sepia's two forms, bit-exact with each other: products for the handheld,
// whose processor multiplies and accumulates in one instruction, and shares
// looked up in tables for the desktop, whose processors load from the cache
// faster than they multiply. Red and green are weighted byte sums / 1000 kept
// to their low 8 bits; blue is 64 * (b0 + 2 * b1 + b2) / 1000, never above 65.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixel_runs.h"

namespace sepia {

struct Weights {
    std::uint32_t w0, w1, w2;
};
constexpr Weights kRedWeights = {340, 610, 155};
constexpr Weights kGreenWeights = {310, 590, 134};

// Blue of every s = b0 + 2 * b1 + b2. 1021 bytes.
constexpr std::array<std::uint8_t, 4 * 255 + 1> kBlueOfSum = [] {
    std::array<std::uint8_t, 4 * 255 + 1> table{};
    for (std::uint32_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<std::uint8_t>(64 * s / 1000);
    return table;
}();
static_assert(kBlueOfSum[4 * 255] == 65);

// A weight scaled by 2^fractionBits / 1000, rounded up.
constexpr std::uint32_t Scaled(std::uint64_t weight, unsigned fractionBits)
{
    return static_cast<std::uint32_t>(((weight << fractionBits) + 999) / 1000);
}

// Red and green as one multiply and two multiply-accumulates each, with the
// weights scaled by 2^24 / 1000: bits 24..31 of the sum, which wraps round at
// 32 bits on purpose, are the quotient mod 256. The rounding adds less than
// 3 * 255 units of 2^-24 to the exact quotient, while its fraction stays at
// least 0.002 below the next integer (the weighted sums are multiples of 5 and
// 2), so no quotient is ever raised.
struct ByProducts {
    static constexpr std::size_t kTableBytes = sizeof kBlueOfSum;
    static_assert(3 * 255 < 2 * (1u << 24) / 1000);

    // Each factor in a register of its own: the multiplier takes no immediate.
    Weights red = Held(kRedWeights);
    Weights green = Held(kGreenWeights);
    const std::uint8_t* blue = pixels::Held(kBlueOfSum.data());
    std::uint32_t byte2 = pixels::Held(0x00FF0000u);

    static Weights Held(Weights w)
    {
        return {pixels::Held(Scaled(w.w0, 24)), pixels::Held(Scaled(w.w1, 24)), pixels::Held(Scaled(w.w2, 24))};
    }
    std::uint32_t Pixel(const std::uint8_t* p) const
    {
        const std::uint32_t b0 = p[0];
        const std::uint32_t b1 = p[1];
        const std::uint32_t b2 = p[2];
        const std::uint32_t r = b0 * red.w0 + b1 * red.w1 + b2 * red.w2;
        const std::uint32_t g = b0 * green.w0 + b1 * green.w1 + b2 * green.w2;
        return ((r & 0xFF000000u) | (g >> 8 & byte2)) >> 8 | blue[b0 + b2 + 2 * b1];
    }
};

// Each byte's share of red and green tabled in fixed point, rounded up, so
// that the three shares add up to less than 3 units of the last place above
// the exact quotient, which its fraction (at most 0.998) cannot carry past an
// integer. Red has 24 fraction bits and wraps round at 32 bits, so bits 24..31
// are its quotient mod 256; green has 16, so bits 16..23 are. 6 tables of 256
// words and blue's, 7165 bytes.
using ShareTable = std::array<std::uint32_t, 256>;
struct ShareTables {
    ShareTable b0, b1, b2;
};
constexpr ShareTable SharesOf(std::uint32_t weight, unsigned fractionBits)
{
    ShareTable table{};
    for (std::uint32_t b = 0; b < 256; ++b)
        table[b] = Scaled(std::uint64_t{weight} * b, fractionBits);
    return table;
}
constexpr ShareTables TablesOf(Weights w, unsigned fractionBits)
{
    return {SharesOf(w.w0, fractionBits), SharesOf(w.w1, fractionBits), SharesOf(w.w2, fractionBits)};
}
constexpr ShareTables kRedShares = TablesOf(kRedWeights, 24);
constexpr ShareTables kGreenShares = TablesOf(kGreenWeights, 16);
// Green's sum never wraps.
static_assert(std::uint64_t{kGreenShares.b0[255]} + kGreenShares.b1[255] + kGreenShares.b2[255] < (1u << 25));

struct ByShares {
    static constexpr std::size_t kTableBytes = sizeof kRedShares + sizeof kGreenShares + sizeof kBlueOfSum;

    std::uint32_t Pixel(const std::uint8_t* p) const
    {
        const std::uint32_t b0 = p[0];
        const std::uint32_t b1 = p[1];
        const std::uint32_t b2 = p[2];
        const std::uint32_t r = kRedShares.b0[b0] + kRedShares.b1[b1] + kRedShares.b2[b2];
        const std::uint32_t g = kGreenShares.b0[b0] + kGreenShares.b1[b1] + kGreenShares.b2[b2];
        return ((r & 0xFF000000u) | (g & 0x00FF0000u)) >> 8 | kBlueOfSum[b0 + b2 + 2 * b1];
    }
};

#if defined(__arm__)
using Shipped = ByProducts;
#else
using Shipped = ByShares;
#endif

}  // namespace sepia
