// The Opal compressed band format: geometry, the escape and the constant quantiser
// tables, beside the scan order, basis and codes that all families share
// (tavi-coefficients.h). The decoder reads them; the encoder in tools/ writes the
// same format from them. The tables are constexpr with internal linkage: each file
// that reads one at run time keeps its own private copy, and none is exported.
#pragma once

#include "tavi-coefficients.h"
#include "tavix-types.h"

namespace opal {

// A band is 4 lines of 352 samples: 88 luma blocks of 4x4, then 44 chroma blocks of
// 8x2 samples, U and V alternating.
constexpr s32 BandWidth = 352;
constexpr s32 LumaBlocks = 88;
constexpr s32 ChromaBlocks = 44;
constexpr s32 SavedBlockSlots = 72;  // one per band: pictures of up to 288 lines

// Bytes a band may use, counted from its first byte; byte 0 is never read.
constexpr s32 ShortBudget = 528;  // camera_param <= 4
constexpr s32 LongBudget = 704;
constexpr s32 BudgetFor(s32 camera_param) { return camera_param <= 4 ? ShortBudget : LongBudget; }
constexpr s32 DoubledLumaParam = 4;   // this camera_param doubles every luma sample
constexpr s32 MaxPositionParam = 99;  // above it: no scan start at -1, no V block repair

constexpr s32 AccumulatorShift = 15;  // accumulators hold samples * 2^15
constexpr s32 MidGrey = 128 << AccumulatorShift;
constexpr s32 DarkBlockLimit = 64 << AccumulatorShift;

// The scan order, basis and codes the families share (tavi-coefficients.h).
using tavi::Basis;
using tavi::Code;
using tavi::CodeCount;
using tavi::CodeEnd;
using tavi::CodeEscape;
using tavi::CodeKind;
using tavi::CodeLength;
using tavi::CodeLevel;
using tavi::CodePattern;
using tavi::Codes;
using tavi::DcScale;
using tavi::MultiplierIndex;
using tavi::Multipliers;
using tavi::ScanU;
using tavi::ScanV;

// Quantiser level of the chroma pass, by the band's luma level.
constexpr u8 ChromaLevel[8] = {0, 3, 4, 5, 6, 6, 7, 7};

// Escape: 3 code bits, a 4-bit zero run, then n magnitude bits and a sign bit.
constexpr s32 EscapeRunBits = 4;
constexpr s32 EscapeFixedBits = 3 + EscapeRunBits + 1;

// Lookup of the code that starts the next 6 bits. End of block and escape keep 0 in
// length, run and level selector (the decoder knows their lengths).
struct CodeEntry {
    u8 kind;
    u8 length;
    u8 run;
    u8 level_selector;  // 32 * multiplier index
};

struct CodeTable {
    CodeEntry entry[64];
};

extern const CodeTable table;

// [level j][selector k][position p]: the width in bits of an escaped magnitude.
constexpr u32 bitzz[8][4][16] = {
    {{9, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
     {9, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     {9, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
     {9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
    {{9, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
     {9, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2},
     {9, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4},
     {9, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6}},
    {{9, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
     {9, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2},
     {9, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4},
     {9, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6}},
    {{9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
     {9, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},
     {9, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3},
     {9, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5}},
    {{9, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
     {9, 5, 5, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3},
     {9, 7, 7, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5}},
    {{9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2},
     {9, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4}},
    {{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2},
     {9, 6, 6, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4}},
    {{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {9, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1},
     {9, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3}},
};

// [level j][selector k][position p]: the dequantisation step, a power of two.
constexpr u32 qzz[8][4][16] = {
    {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4},
     {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4},
     {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4},
     {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4}},
    {{1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4},
     {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4},
     {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4},
     {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4}},
    {{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4},
     {1, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16},
     {1, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8},
     {1, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8}},
    {{1, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     {1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16},
     {1, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8},
     {1, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8}},
    {{1, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     {1, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
     {1, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16},
     {1, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16}},
    {{1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     {1, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
     {1, 4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16},
     {1, 4, 4, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16}},
    {{1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     {1, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
     {1, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 32, 32, 32},
     {1, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 32, 32, 32}},
};

}  // namespace opal
