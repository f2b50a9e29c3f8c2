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
// bits. Each byte's share of the quotient is tabled in fixed point, rounded up,
// so the three shares add up to less than 3 units of the last place above the
// exact quotient. The sums are multiples of 5 (red) and 2 (green), so their
// fraction never exceeds 0.998 and the excess cannot carry past an integer.
// Red has 24 fraction bits, and the addition wraps round at 32 bits, so bits
// 24..31 of the added shares are its quotient mod 256; green has 16, so bits
// 16..23 are its quotient mod 256. One shift then puts both in place.
// 6 tables of 256 words, 6 KiB.
struct SepiaWeights {
    std::uint32_t w0, w1, w2;
};
using ShareTable = std::array<std::uint32_t, 256>;
struct SepiaShares {
    ShareTable b0, b1, b2;
};
constexpr ShareTable Shares(std::uint32_t weight, unsigned fractionBits)
{
    ShareTable table{};
    for (std::uint64_t b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint32_t>(((weight * b << fractionBits) + 999) / 1000);
    return table;
}
constexpr SepiaShares SharesOf(SepiaWeights w, unsigned fractionBits)
{
    return {Shares(w.w0, fractionBits), Shares(w.w1, fractionBits), Shares(w.w2, fractionBits)};
}
constexpr SepiaShares kSepiaRed = SharesOf({340, 610, 155}, 24);
constexpr SepiaShares kSepiaGreen = SharesOf({310, 590, 134}, 16);
// Sepia's blue, 64 * s / 1000 for s = b0 + 2 * b1 + b2; never above 65. 1021 bytes.
constexpr std::array<std::uint8_t, 4 * 255 + 1> kSepiaBlueOfSum = [] {
    std::array<std::uint8_t, 4 * 255 + 1> table{};
    for (std::uint32_t s = 0; s < table.size(); ++s)
        table[s] = static_cast<std::uint8_t>(64 * s / 1000);
    return table;
}();

// Red's shares each fit a word (their sum wraps on purpose); green's sum never wraps.
static_assert(std::uint64_t{610} * 255 * (1u << 24) / 1000 < (std::uint64_t{1} << 32));
static_assert(std::uint64_t{kSepiaGreen.b0[255]} + kSepiaGreen.b1[255] + kSepiaGreen.b2[255] < (1u << 25));
static_assert(kSepiaBlueOfSum[4 * 255] == 65);

// Eight pixels a pass: the loop's own instructions shared by eight.
void ConvertGreyRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    static_assert(kWidth % 8 == 0);
    for (int x = 0; x < kWidth; x += 8, source += 24, target += 8) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            target[i] = kGreyOfSum[source[3 * i] + source[3 * i + 1] + source[3 * i + 2]];
    }
}

// Each table through its own register: the handheld then indexes it in the
// load itself, where one address register for all would cost an addition per
// lookup.
void ConvertSepiaRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    const std::uint32_t* red0 = pixels::Held(kSepiaRed.b0.data());
    const std::uint32_t* red1 = pixels::Held(kSepiaRed.b1.data());
    const std::uint32_t* red2 = pixels::Held(kSepiaRed.b2.data());
    const std::uint32_t* green0 = pixels::Held(kSepiaGreen.b0.data());
    const std::uint32_t* green1 = pixels::Held(kSepiaGreen.b1.data());
    const std::uint32_t* green2 = pixels::Held(kSepiaGreen.b2.data());
    const std::uint8_t* blue = pixels::Held(kSepiaBlueOfSum.data());
    auto sepia = [&](const std::uint8_t* pixel) {
        const std::uint32_t b0 = pixel[0];
        const std::uint32_t b1 = pixel[1];
        const std::uint32_t b2 = pixel[2];
        const std::uint32_t red = red0[b0] + red1[b1] + red2[b2];
        const std::uint32_t green = green0[b0] + green1[b1] + green2[b2];
        return ((red & 0xFF000000u) | (green & 0x00FF0000u)) >> 8 | blue[b0 + b2 + 2 * b1];
    };
    // Two pixels a pass share the loop's own instructions; the empty statement
    // between them keeps the compiler from interleaving them, which would need
    // more registers than the processor has.
    for (int x = 0; x < kWidth; x += 2, source += 6, target += 2) {
        target[0] = sepia(source);
        asm volatile("");
        target[1] = sepia(source + 3);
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

// The word-wise effects over a screen without gaps between rows: the frame's
// and the screen's rows then follow each other alike, and the whole frame is
// one run (for scanlines, each pair of picture rows).
template <typename Form, bool Scanlines = false>
void ConvertWordRows(const std::uint8_t* frame, std::uint8_t* pixels, std::size_t pitch)
{
    if (pitch != kWidth * sizeof(std::uint32_t)) {
        ConvertRows<ConvertWordRow<Form>, Scanlines>(frame, pixels, pitch);
        return;
    }
    auto* target = reinterpret_cast<std::uint32_t*>(pixels);
    if (!Scanlines) {
        pixels::ConvertRun<Form>(frame, target, kWidth * kHeight);
        return;
    }
    for (int y = 0; y < kHeight; y += 4, frame += 4 * kFrameRowBytes, target += 4 * kWidth) {
        pixels::ConvertRun<Form>(frame, target, 2 * kWidth);
        std::memset(target + 2 * kWidth, 0, 2 * kWidth * sizeof *target);
    }
}

}  // namespace

void ConvertFrame(const std::uint8_t* frame, std::uint32_t* pixels, int effect, std::size_t pitch)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    switch (effect) {
    case EFFECT_GREY: ConvertRows<ConvertGreyRow>(frame, bytes, pitch); break;
    case EFFECT_RED: ConvertWordRows<Red>(frame, bytes, pitch); break;
    case EFFECT_GREEN: ConvertWordRows<Green>(frame, bytes, pitch); break;
    case EFFECT_BLUE: ConvertWordRows<Blue>(frame, bytes, pitch); break;
    case EFFECT_SCANLINES: ConvertWordRows<Natural, true>(frame, bytes, pitch); break;
    case EFFECT_SEPIA: ConvertRows<ConvertSepiaRow>(frame, bytes, pitch); break;
    default: ConvertWordRows<Natural>(frame, bytes, pitch); break;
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
