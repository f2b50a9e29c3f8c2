// What the Opal, Jade and Onyx band formats share: the 4x4 transform's basis and
// scan order, the DC scale, and the variable-length codes of the AC coefficients.
// The decoders, the plain reference decoders and the encoders in tools/ all take
// them from here. The tables are constexpr with internal linkage: each file that
// reads one at run time keeps its own private copy, and none is exported.
#pragma once

#include "tavix-types.h"

namespace tavi {

// The basis weights: frequencies 0 and 2 take Even, frequency 1 High then Low,
// frequency 3 Low then High.
constexpr s32 BasisEven = 178;
constexpr s32 BasisHigh = 237;
constexpr s32 BasisLow = 98;

// One-dimensional basis weights [frequency][sample]; a coefficient x at (u, v) adds
// x * Basis[u][r] * Basis[v][c] to the sample of block row r, column c (times 2^15).
constexpr s32 Basis[4][4] = {
    {BasisEven, BasisEven, BasisEven, BasisEven},
    {BasisHigh, BasisLow, -BasisLow, -BasisHigh},
    {BasisEven, -BasisEven, -BasisEven, BasisEven},
    {BasisLow, -BasisHigh, BasisHigh, -BasisLow},
};

// A DC value d alone makes the flat block of samples d * DcScale / 2^15: the DC
// weight of both directions.
constexpr s32 DcScale = BasisEven * BasisEven;
static_assert(DcScale == 31684);

// Zigzag scan: position p carries vertical frequency ScanU[p] and horizontal ScanV[p].
constexpr u8 ScanU[16] = {0, 0, 1, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 2, 3, 3};
constexpr u8 ScanV[16] = {0, 1, 0, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 3, 2, 3};

// The AC codes, written first bit first: a level code moves `run` positions on and
// places `level` there (times the position's step); an escape carries its run and
// magnitude in the bits after it; the end code ends the block.
enum CodeKind : u8 { CodeLevel = 0, CodeEscape = 1, CodeEnd = 2 };

struct Code {
    const char* bits;
    CodeKind kind;
    u8 run;
    s8 level;
};

constexpr s32 CodeCount = 16;
constexpr Code Codes[CodeCount] = {
    {"00", CodeEnd, 0, 0},      {"100", CodeLevel, 1, 1},    {"101", CodeLevel, 1, -1},
    {"111", CodeEscape, 0, 0},  {"0100", CodeLevel, 1, 2},   {"0101", CodeLevel, 1, -2},
    {"01100", CodeLevel, 1, 3}, {"01101", CodeLevel, 1, -3}, {"01110", CodeLevel, 3, 1},
    {"01111", CodeLevel, 3, -1}, {"11010", CodeLevel, 2, 1}, {"11011", CodeLevel, 2, -1},
    {"110000", CodeLevel, 1, 4}, {"110001", CodeLevel, 1, -4}, {"110010", CodeLevel, 2, 2},
    {"110011", CodeLevel, 2, -2},
};

// Levels +1..+4 and -1..-4 are the multiplier indices 0..7.
constexpr s32 Multipliers[8] = {1, 2, 3, 4, -1, -2, -3, -4};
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

// The number of codes that the six bits `index` start with: one for every index
// when the codes form a complete prefix code of at most six bits.
constexpr u32 CodesCovering(u32 index)
{
    u32 covering = 0;
    for (const Code& code : Codes)
        covering += (index & ((1u << CodeLength(code.bits)) - 1)) == CodePattern(code.bits) ? 1 : 0;
    return covering;
}

constexpr bool EveryIndexHasOneCode()
{
    for (u32 index = 0; index < 64; ++index)
        if (CodesCovering(index) != 1)
            return false;
    return true;
}
static_assert(EveryIndexHasOneCode(), "the codes form a complete prefix code of at most 6 bits");

}  // namespace tavi
