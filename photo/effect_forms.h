// The effects that divide, each in two forms that give the same screen words:
// one for the handheld, whose processor loads several words and multiplies and
// accumulates in one instruction each, and one for the desktop, whose
// processors load bytes and tables from the cache faster than they multiply.
// The desktop's tests check both forms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pixel_runs.h"

// Whether this build is the handheld's, whose forms it then ships.
#if defined(__arm__)
constexpr bool kHandheldForms = true;
#else
constexpr bool kHandheldForms = false;
#endif

namespace grey {

// The screen word of every byte sum b0 + b1 + b2, (sum / 3) in all three
// colours. 766 words, 3 KiB.
constexpr std::array<std::uint32_t, 3 * 255 + 1> kGreyOfSum = [] {
    std::array<std::uint32_t, 3 * 255 + 1> table{};
    for (std::uint32_t sum = 0; sum < table.size(); ++sum)
        table[sum] = sum / 3 * 0x010101u;
    return table;
}();

// The desktop's: three bytes added.
struct ByBytes {
    std::uint32_t Pixel(const std::uint8_t* p) const { return kGreyOfSum[p[0] + p[1] + p[2]]; }
};

// The handheld's: four pixels from three words (pixels::ConvertRun). Two
// bytes 16 bits apart, x = a + c << 16, times 0x10001 hold a + c at bits
// 16..31 with a below them; a third byte added at bit 16 by the same
// multiply-accumulate completes the sum. The middle word's bytes add pairwise
// in its two halves, (A + B) + (C + D) << 16, which gives the second pixel two
// of its bytes and the third two of its.
struct ByWords {
    const std::uint32_t* table = pixels::Held(kGreyOfSum.data());
    std::uint32_t pairs = pixels::Held(0x00010001u);

    std::uint32_t Pixel(const std::uint8_t* p) const { return table[p[0] + p[1] + p[2]]; }
    pixels::Quad Group(pixels::Words w, pixels::Masks m) const
    {
        const std::uint32_t middle = (w.w1 & m.outer) + (w.w1 >> 8 & m.outer);
        return {OfPlacedSum((w.w0 & m.outer) * pairs + (w.w0 << 8 & m.byte2)),
                OfPlacedSum((w.w0 >> 8 & m.byte2) + (middle << 16)), table[(w.w2 & 0x000000FFu) + (middle >> 16)],
                OfPlacedSum((w.w2 >> 8 & m.outer) * pairs + (w.w2 & m.byte2))};
    }
    // The grey word of a byte sum held at bits 16..31 of `placed`, whose lower
    // half is below 2^14: placed >> 14 is then the sum's byte offset in the
    // table, which the handheld's load shifts for free.
    std::uint32_t OfPlacedSum(std::uint32_t placed) const
    {
        return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(table) + (placed >> 14));
    }
};

}  // namespace grey

// Sepia: red and green are weighted byte sums / 1000 kept to their low 8
// bits; blue is 64 * (b0 + 2 * b1 + b2) / 1000, never above 65.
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
    Weights red = Factors(kRedWeights);
    Weights green = Factors(kGreenWeights);
    const std::uint8_t* blue = pixels::Held(kBlueOfSum.data());
    // In a register, the mask takes green's shift with it in one instruction.
    std::uint32_t byte2 = pixels::Held(0x00FF0000u);

    static Weights Factors(Weights w)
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

using Shipped = std::conditional_t<kHandheldForms, ByProducts, ByShares>;

}  // namespace sepia
