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
#include "effect_forms.h"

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

// Eight pixels a pass: the loop's own instructions shared by eight.
void ConvertGreyRow(const std::uint8_t* __restrict source, std::uint32_t* __restrict target)
{
    const grey::ByBytes form;
    static_assert(kWidth % 8 == 0);
    for (int x = 0; x < kWidth; x += 8, source += 24, target += 8) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            target[i] = form.Pixel(source + 3 * i);
    }
}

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
    case EFFECT_GREY:
        if constexpr (kHandheldForms)
            ConvertWordRows<grey::ByWords>(frame, bytes, pitch);
        else
            ConvertRows<ConvertGreyRow>(frame, bytes, pitch);
        break;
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
    case EFFECT_GREY: return sizeof grey::kGreyOfSum;
    case EFFECT_SEPIA: return sepia::Shipped::kTableBytes;
    default: return 0;
    }
}
