// The frames that the module decodes both on the desktop and, from the shipped object,
// on the handheld's processor: every camera type in every output layout, with a few
// camera parameters and mode bytes, from pseudo-random bands. Both print one line per
// decode, "TYPE FLAGS PARAM MODE HASH", and both must print module-frame-hashes.txt.
// Freestanding: the ARM program has no C or C++ library.
#pragma once

#include "frame_hash.h"
#include "tavi-decompressor.h"

namespace frame_cases {

constexpr s32 Types[] = {645, 646, 675, 680, 690, 720, 730, 740, 750};
constexpr s32 Layouts[] = {TAVI_FLAG_PLANAR, 0, TAVI_FLAG_BAYER};
constexpr s32 FramesPerLayout = 3;

// Opal bands are 352 samples wide, Jade and Onyx frames the handheld's screen size.
constexpr bool IsOpal(s32 type) { return type == 645 || type == 646; }
constexpr s32 WidthOf(s32 type) { return IsOpal(type) ? 352 : 320; }
constexpr s32 HeightOf(s32 type) { return IsOpal(type) ? 288 : 240; }
// Opal: a band's longest budget; Jade and Onyx: a length that ends some bands early.
constexpr s32 BandLengthOf(s32 type) { return IsOpal(type) ? 704 : 400; }

constexpr s32 MaxSourceBytes = 72 * 704 + 64;
constexpr s32 MaxFrameBytes = 352 * 288 * 3 / 2;
constexpr s32 TableBytes = 60000;
constexpr u8 TableFill = 0xA5;  // a host's fresh work table
constexpr u8 FrameFill = 0x5A;  // what no decode wrote

// Opal's camera parameter (short budget, doubled luma, long budget past the scan
// start limit) and the Jade and Onyx mode byte, by frame.
constexpr s32 OpalParams[FramesPerLayout] = {3, 4, 150};
constexpr u8 ModeBytes[FramesPerLayout] = {0x00, 0x2A, 0xD3};

// A linear congruential sequence, one byte from the top of each step.
inline void FillPseudoRandom(u8* bytes, s32 count, u32 seed)
{
    u32 state = seed;
    for (s32 i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = u8(state >> 24);
    }
}

inline u32 SeedOf(s32 type, s32 layout, s32 frame) { return u32(type) * 7919u + u32(layout) * 131u + u32(frame); }

// Decodes frame `frame` of the type in the layout through the type's record, as the host
// does, and returns the hash of the whole frame buffer. The buffers are the caller's:
// table of TableBytes, source of MaxSourceBytes, output of MaxFrameBytes.
inline u32 DecodeCase(const tavi_decompressor& record, s32 layout, s32 frame, u8* table, u8* source, u8* output)
{
    for (s32 i = 0; i < TableBytes; ++i)
        table[i] = TableFill;
    const u8 modeBytes[3] = {0, 0, ModeBytes[frame]};
    record.init(record.type, OpalParams[frame], modeBytes, table);
    FillPseudoRandom(source, MaxSourceBytes, SeedOf(record.type, layout, frame));
    const s32 frameBytes = WidthOf(record.type) * HeightOf(record.type) * 3 / 2;
    for (s32 i = 0; i < frameBytes; ++i)
        output[i] = FrameFill;
    const tavi_coord image{WidthOf(record.type), HeightOf(record.type)}, offset{0, 0};
    record.decompress(&image, &image, &offset, source, output, layout, table, BandLengthOf(record.type));
    return FrameHash(output, usize(frameBytes));
}

}  // namespace frame_cases
