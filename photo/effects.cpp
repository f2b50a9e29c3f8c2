// The effects run once per viewfinder frame over 76800 pixels on a 200 MHz
// processor without a divide instruction, SIMD or much data cache (16 KiB).
// Each pixel costs a handful of instructions: whole-word loads and masks for
// the effects that only move bytes, small lookup tables for the ones that
// divide. Together the tables of one effect stay far below the cache's size.
#include "effects.h"

#include <array>
#include <cstring>

#include "pixel_runs.h"

namespace {

// The camera frame and the screen are 320x240; the frame's rows have no gaps.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrameRowBytes = kWidth * 3;

using pixels::Masks;
using pixels::Natural;
using pixels::Quad;
using pixels::Words;

// One byte each, in its colour's place: each group pixel is one masked,
// shifted word.
struct Red {
    static std::uint32_t Pixel(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16; }
    static Quad Group(Words w, Masks m)
    {
        return {w.w0 << 16 & m.byte2, w.w0 >> 8 & m.byte2, w.w1 & 0x00FF0000u, w.w2 << 8 & m.byte2};
    }
};
struct Green {
    static std::uint32_t Pixel(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8; }
    static Quad Group(Words w, Masks m)
    {
        return {w.w0 & 0x0000FF00u, w.w1 << 8 & m.byte1, w.w1 >> 16 & m.byte1, w.w2 >> 8 & m.byte1};
    }
};
struct Blue {
    static std::uint32_t Pixel(const std::uint8_t* p) { return p[2]; }
    static Quad Group(Words w, Masks m)
    {
        return {w.w0 >> 16 & m.byte0, w.w1 >> 8 & m.byte0, w.w2 & 0x000000FFu, w.w2 >> 24};
    }
};

// Grey: the screen word of every byte sum b0 + b1 + b2, (sum / 3) in all three
// colours. 766 words, 3 KiB.
constexpr std::array<std::uint32_t, 3 * 255 + 1> kGreyOfSum = [] {
    std::array<std::uint32_t, 3 * 255 + 1> table{};
    for (std::uint32_t sum = 0; sum < table.size(); ++sum)
        table[sum] = sum / 3 * 0x010101u;
    return table;
}();

// Sepia's red and green are weighted byte sums / 1000, kept to their low 8
// bits. Each byte's share of the quotient is tabled in 16.16 fixed point,
// rounded up, so the three shares add up to at most 3 units of 2^-16 above the
// exact quotient. The sums are multiples of 5 (red) and 2 (green), so their
// fraction never exceeds 0.998 and the excess cannot carry past an integer:
// bits 16..23 of the added shares are the quotient mod 256, already in red's
// place. 6 tables of 256 words, 6 KiB.
struct SepiaWeights {
    std::uint32_t w0, w1, w2;
};
constexpr SepiaWeights kSepiaRedWeights{340, 610, 155};
constexpr SepiaWeights kSepiaGreenWeights{310, 590, 134};

using ShareTable = std::array<std::uint32_t, 256>;
constexpr ShareTable Shares(std::uint32_t weight)
{
    ShareTable table{};
    for (std::uint32_t b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint32_t>((std::uint64_t{weight} * b * 65536 + 999) / 1000);
    return table;
}
struct SepiaShares {
    ShareTable b0, b1, b2;
};
constexpr SepiaShares SharesOf(SepiaWeights w)
{
    return {Shares(w.w0), Shares(w.w1), Shares(w.w2)};
}
constexpr SepiaShares kSepiaRed = SharesOf(kSepiaRedWeights);
constexpr SepiaShares kSepiaGreen = SharesOf(kSepiaGreenWeights);
// Sepia's blue, 64 * s / 1000 for s = b0 + 2 * b1 + b2; never above 65. 1021 bytes.
constexpr std::array<std::uint8_t, 4 * 255 + 1> kSepiaBlueOfSum = [] {
    std::array<std::uint8_t, 4 * 255 + 1> table{};
    for (std::uint32_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<std::uint8_t>(64 * s / 1000);
    return table;
}();

// The largest sums the tables above must cover, checked against the weights.
static_assert(kSepiaRed.b0[255] + kSepiaRed.b1[255] + kSepiaRed.b2[255] < (1u << 25));
static_assert(kSepiaBlueOfSum[4 * 255] == 65);

void ConvertGreyRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    for (int x = 0; x < kWidth; ++x, source += 3)
        target[x] = kGreyOfSum[source[0] + source[1] + source[2]];
}

void ConvertSepiaRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    for (int x = 0; x < kWidth; ++x, source += 3) {
        const std::uint32_t b0 = source[0];
        const std::uint32_t b1 = source[1];
        const std::uint32_t b2 = source[2];
        const std::uint32_t red = kSepiaRed.b0[b0] + kSepiaRed.b1[b1] + kSepiaRed.b2[b2];
        const std::uint32_t green = kSepiaGreen.b0[b0] + kSepiaGreen.b1[b1] + kSepiaGreen.b2[b2];
        target[x] = (red & 0xFF0000u) | (green & 0xFF0000u) >> 8 | kSepiaBlueOfSum[b0 + b2 + 2 * b1];
    }
}

template <typename Form>
void ConvertWordRow(const std::uint8_t* source, std::uint32_t* target)
{
    pixels::ConvertRun<Form>(source, target, kWidth);
}

void BlackRow(const std::uint8_t*, std::uint32_t* target)
{
    std::memset(target, 0, kWidth * sizeof *target);
}

using RowConversion = void (*)(const std::uint8_t*, std::uint32_t*);

// Scanlines show camera rows 0, 1, 4, 5, ... in place and black between them.
template <RowConversion Convert, bool Scanlines = false>
void ConvertRows(const std::uint8_t* frame, std::uint8_t* pixels, std::size_t pitch)
{
    for (int y = 0; y < kHeight; ++y, frame += kFrameRowBytes, pixels += pitch) {
        auto* target = reinterpret_cast<std::uint32_t*>(pixels);
        if (Scanlines && (y & 2) != 0)
            BlackRow(frame, target);
        else
            Convert(frame, target);
    }
}

}  // namespace

void ConvertFrame(const std::uint8_t* frame, std::uint32_t* pixels, int effect, std::size_t pitch)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    switch (effect) {
    case EFFECT_GREY: ConvertRows<ConvertGreyRow>(frame, bytes, pitch); break;
    case EFFECT_RED: ConvertRows<ConvertWordRow<Red>>(frame, bytes, pitch); break;
    case EFFECT_GREEN: ConvertRows<ConvertWordRow<Green>>(frame, bytes, pitch); break;
    case EFFECT_BLUE: ConvertRows<ConvertWordRow<Blue>>(frame, bytes, pitch); break;
    case EFFECT_SCANLINES: ConvertRows<ConvertWordRow<Natural>, true>(frame, bytes, pitch); break;
    case EFFECT_SEPIA: ConvertRows<ConvertSepiaRow>(frame, bytes, pitch); break;
    default: ConvertRows<ConvertWordRow<Natural>>(frame, bytes, pitch); break;
    }
}

std::size_t EffectTableBytes(int effect)
{
    switch (effect) {
    case EFFECT_GREY: return sizeof kGreyOfSum;
    case EFFECT_SEPIA: return sizeof kSepiaRed + sizeof kSepiaGreen + sizeof kSepiaBlueOfSum;
    default: return 0;
    }
}
