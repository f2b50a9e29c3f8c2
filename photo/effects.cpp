// The effects run once per viewfinder frame over 76800 pixels on a 200 MHz
// processor without a divide instruction, SIMD or much data cache (16 KiB).
// Each pixel costs a handful of instructions: whole-word loads and masks for
// the effects that only move bytes, a small lookup table or a multiplication
// by a scaled reciprocal for the ones that divide. The tables of one effect
// stay far below the cache's size.
#include "effects.h"

#include <array>
#include <cstring>

#include "pixel_runs.h"
#include "sepia.h"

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

// The grey word of a byte sum held at bits 16..31 of `placed`, whose lower half
// is below 2^14: placed >> 14 is then the sum's byte offset in the table,
// which the handheld's load shifts for free.
std::uint32_t GreyOfPlacedSum(const std::uint32_t* table, std::uint32_t placed)
{
    return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(table) + (placed >> 14));
}

// Four grey pixels from three words. Two bytes 16 bits apart, x = a + c << 16,
// times 0x10001 hold a + c at bits 16..31 with a below them; a third byte
// added at bit 16 by the same multiply-accumulate completes the sum. The
// middle word's bytes add pairwise in its two halves, t = (A + B) + (C + D) << 16,
// which gives the second pixel two of its bytes and the third two of its.
struct Grey {
    const std::uint32_t* table = pixels::Held(kGreyOfSum.data());
    std::uint32_t pairs = pixels::Held(0x00010001u);

    std::uint32_t Pixel(const std::uint8_t* p) const { return table[p[0] + p[1] + p[2]]; }
    Quad Group(Words w, Masks m) const
    {
        const std::uint32_t middle = (w.w1 & m.outer) + (w.w1 >> 8 & m.outer);
        return {GreyOfPlacedSum(table, (w.w0 & m.outer) * pairs + (w.w0 << 8 & m.byte2)),
                GreyOfPlacedSum(table, (w.w0 >> 8 & m.byte2) + (middle << 16)),
                table[(w.w2 & 0x000000FFu) + (middle >> 16)],
                GreyOfPlacedSum(table, (w.w2 >> 8 & m.outer) * pairs + (w.w2 & m.byte2))};
    }
};

// Sixteen pixels a pass share the loop's own instructions; the empty
// statements between them keep the compiler from interleaving them, which
// would need more registers than the handheld's processor has.
void ConvertSepiaRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    const sepia::Shipped form;
    static_assert(kWidth % 16 == 0);
    for (int x = 0; x < kWidth; x += 16, source += 48, target += 16) {
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            target[i] = form.Pixel(source + 3 * i);
            asm volatile("");
        }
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
    case EFFECT_GREY: ConvertWordRows<Grey>(frame, bytes, pitch); break;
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
    case EFFECT_SEPIA: return sepia::Shipped::kTableBytes;
    default: return 0;
    }
}
