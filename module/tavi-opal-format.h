// The Opal compressed band format: geometry, scan order, basis weights, the
// variable-length codes and the constant quantiser tables. The decoder reads
// them; the encoder in tools/ writes the same format from them. The tables are
// defined once, in tavi-opal.cpp.
#pragma once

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

// Zigzag scan: position p carries vertical frequency ScanU[p] and horizontal ScanV[p].
extern const u8 ScanU[16];
extern const u8 ScanV[16];

// One-dimensional basis weights [frequency][sample]; a coefficient x at (u, v) adds
// x * Basis[u][r] * Basis[v][c] to the accumulator of block row r, column c.
extern const s32 Basis[4][4];

// Quantiser level of the chroma pass, by the band's luma level.
extern const u8 ChromaLevel[8];

// Variable-length codes, written first bit first.
enum CodeKind : u8 { CodeLevel = 0, CodeEscape = 1, CodeEnd = 2 };

struct Code {
    const char* bits;
    CodeKind kind;
    u8 run;
    s8 level;
};

constexpr s32 CodeCount = 16;
extern const Code Codes[CodeCount];

// Escape: 3 code bits, a 4-bit zero run, then n magnitude bits and a sign bit.
constexpr s32 EscapeRunBits = 4;
constexpr s32 EscapeFixedBits = 3 + EscapeRunBits + 1;

// Levels +1..+4 and -1..-4 are the multiplier indices 0..7.
extern const s32 Multipliers[8];
constexpr u8 MultiplierIndex(s32 level) { return u8(level > 0 ? level - 1 : 3 - level); }

constexpr u32 CodeLength(const char* bits)
{
    u32 length = 0;
    while (bits[length])
        ++length;
    return length;
}

// The code's bits as the reader sees them: the first bit is bit 0.
constexpr u32 CodePattern(const char* bits)
{
    u32 pattern = 0;
    for (u32 i = 0; bits[i]; ++i)
        pattern |= u32(bits[i] - '0') << i;
    return pattern;
}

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

// Width in bits of an escaped magnitude, [level j][selector k][position p].
extern const u32 bitzz[8][4][16];
// Dequantisation step, a power of two, same index.
extern const u32 qzz[8][4][16];

}  // namespace opal
