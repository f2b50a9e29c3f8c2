// The handheld's path of the Opal block decoder: the plain path (tavi-opal-plain.h)
// with its shifts by a word's low byte as the one ARM instruction each, and the
// transforms of a block with coefficients in ARM code out of line (tavi-opal-arm.S):
// luma blocks of one to four columns and chroma blocks of two to four. A block that
// leaves 0..255 goes from there to the plain path's clamping (tavi-opal-arm.cpp); a
// chroma block of one column takes the plain path's transform.
#pragma once

#if !defined(__arm__)
#error "tavi-opal-arm.h is the handheld's path: it needs an ARM processor"
#endif

#include "tavi-opal-plain.h"

// The routines of tavi-opal-arm.S, called as PackBuilders are: they store the samples
// of a block with coefficients of up to N columns and clear the coefficients, or hand a
// block that leaves 0..255 to tavi_opal_arm_clamp_{luma,chroma}N.
extern "C" {
[[gnu::visibility("hidden")]] void tavi_opal_arm_luma1(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_luma2(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_luma3(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_luma4(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_chroma2(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_chroma3(u32* coef, u32 last_extra, u8* out, s32 line);
[[gnu::visibility("hidden")]] void tavi_opal_arm_chroma4(u32* coef, u32 last_extra, u8* out, s32 line);
// The plain path's Accumulate, out of line in tavi-opal-arm.cpp beside the clamping,
// which takes the same transform: one copy of it in the module.
[[gnu::visibility("hidden")]] void tavi_opal_arm_accumulate(u32 column_count, u32* coef, u32 last_extra, u32* acc);
}

namespace opal {
namespace {
namespace arm {

using plain::BitWindow;
using plain::WindowBits;
using plain::RefillReach;
using plain::RefillFast;
using plain::RefillsFast;
using plain::StartBlock;
using plain::StepWord;
using plain::AddCoefficient;
using plain::ColumnsOf;

inline void Accumulate(u32 column_count, u32* coef, u32 last_extra, u32* acc)
{
    tavi_opal_arm_accumulate(column_count, coef, last_extra, acc);
}

// A shift by a register takes its low byte by itself: left to itself, the compiler
// masks the count first.
[[gnu::always_inline]] inline u32 ShiftRightByLowByte(u32 x, u32 word)
{
    u32 shifted;
    asm("mov %0, %1, lsr %2" : "=r"(shifted) : "r"(x), "r"(word));
    return shifted;
}
[[gnu::always_inline]] inline u32 ShiftSignedRightByLowByte(u32 x, u32 word)
{
    u32 shifted;
    asm("mov %0, %1, asr %2" : "=r"(shifted) : "r"(x), "r"(word));
    return shifted;
}

// The samples of a block with coefficients by its columns: the routines of
// tavi-opal-arm.S, and the plain path's for a chroma block of one column. Measured
// with the ARM count, Opal 352x288 level 1 planar: 23.43 instructions a pixel with the
// ARM code for two to four columns, 25.99 with the compiler's (a block of two columns
// 147 instructions against 165, of three 179 against 244, of four 207 against 298),
// and 22.96 with it for a luma block of one column too, 23.10 with the compiler's.
constexpr PackBuilder LumaBuilders[4] = {tavi_opal_arm_luma1, tavi_opal_arm_luma2, tavi_opal_arm_luma3,
                                         tavi_opal_arm_luma4};
constexpr PackBuilder ChromaBuilders[4] = {plain::PackFromCoefficients<1, ChromaLanes>, tavi_opal_arm_chroma2,
                                           tavi_opal_arm_chroma3, tavi_opal_arm_chroma4};

template <class Lanes>
[[gnu::always_inline]] inline void PackCoefficients(u32 column_count, u32* coef, u32 last_extra, u8* out, s32 line)
{
    if constexpr (Lanes::SamplesLine == LumaLanes::SamplesLine)
        LumaBuilders[column_count - 1](coef, last_extra, out, line);
    else
        ChromaBuilders[column_count - 1](coef, last_extra, out, line);
}

}  // namespace arm
}  // namespace
}  // namespace opal
