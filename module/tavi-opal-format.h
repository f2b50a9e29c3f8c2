// The Opal compressed band format: geometry, scan order, basis weights, the
// variable-length codes and the constant quantiser tables. The decoder reads
// them; the encoder in tools/ writes the same format from them.
#pragma once

#include "tavix-types.h"

namespace opal {

// A band is 4 lines of 352 samples: 88 luma blocks of 4x4, then 44 chroma blocks of
// 8x2 samples, U and V alternating.
inline constexpr s32 BandWidth = 352;
inline constexpr s32 LumaBlocks = 88;
inline constexpr s32 ChromaBlocks = 44;
inline constexpr s32 SavedBlockSlots = 72;  // one per band: pictures of up to 288 lines

// Bytes a band may use, counted from its first byte; byte 0 is never read.
inline constexpr s32 ShortBudget = 528;  // camera_param <= 4
inline constexpr s32 LongBudget = 704;
inline constexpr s32 BudgetFor(s32 camera_param) { return camera_param <= 4 ? ShortBudget : LongBudget; }
inline constexpr s32 DoubledLumaParam = 4;   // this camera_param doubles every luma sample
inline constexpr s32 MaxPositionParam = 99;  // above it: no scan start at -1, no V block repair

inline constexpr s32 AccumulatorShift = 15;        // accumulators hold samples * 2^15
inline constexpr s32 MidGrey = 128 << AccumulatorShift;
inline constexpr s32 DarkBlockLimit = 64 << AccumulatorShift;

// Zigzag scan: position p carries vertical frequency ScanU[p] and horizontal ScanV[p].
inline constexpr u8 ScanU[16] = {0, 0, 1, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 2, 3, 3};
inline constexpr u8 ScanV[16] = {0, 1, 0, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 3, 2, 3};

// One-dimensional basis weights [frequency][sample]; a coefficient x at (u, v) adds
// x * Basis[u][r] * Basis[v][c] to the accumulator of block row r, column c.
inline constexpr s32 Basis[4][4] = {
    {178, 178, 178, 178},
    {237, 98, -98, -237},
    {178, -178, -178, 178},
    {98, -237, 237, -98},
};

// Quantiser level of the chroma pass, by the band's luma level.
inline constexpr u8 ChromaLevel[8] = {0, 3, 4, 5, 6, 6, 7, 7};

// Variable-length codes, written first bit first.
enum CodeKind : u8 { CodeLevel = 0, CodeEscape = 1, CodeEnd = 2 };

struct Code {
    const char* bits;
    CodeKind kind;
    u8 run;
    s8 level;
};

inline constexpr Code Codes[] = {
    {"00", CodeEnd, 0, 0},      {"100", CodeLevel, 1, 1},    {"101", CodeLevel, 1, -1},
    {"111", CodeEscape, 0, 0},  {"0100", CodeLevel, 1, 2},   {"0101", CodeLevel, 1, -2},
    {"01100", CodeLevel, 1, 3}, {"01101", CodeLevel, 1, -3}, {"01110", CodeLevel, 3, 1},
    {"01111", CodeLevel, 3, -1}, {"11010", CodeLevel, 2, 1}, {"11011", CodeLevel, 2, -1},
    {"110000", CodeLevel, 1, 4}, {"110001", CodeLevel, 1, -4}, {"110010", CodeLevel, 2, 2},
    {"110011", CodeLevel, 2, -2},
};

// Escape: 3 code bits, a 4-bit zero run, then n magnitude bits and a sign bit.
inline constexpr s32 EscapeRunBits = 4;
inline constexpr s32 EscapeFixedBits = 3 + EscapeRunBits + 1;

// Levels +1..+4 and -1..-4 are the multiplier indices 0..7.
inline constexpr s32 Multipliers[8] = {1, 2, 3, 4, -1, -2, -3, -4};
inline constexpr u8 MultiplierIndex(s32 level) { return u8(level > 0 ? level - 1 : 3 - level); }

inline constexpr u32 CodeLength(const char* bits)
{
    u32 length = 0;
    while (bits[length])
        ++length;
    return length;
}

// The code's bits as the reader sees them: the first bit is bit 0.
inline constexpr u32 CodePattern(const char* bits)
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

inline constexpr u32 CodesCovering(u32 index)
{
    u32 covering = 0;
    for (const Code& code : Codes) {
        const u32 mask = (1u << CodeLength(code.bits)) - 1;
        covering += (index & mask) == CodePattern(code.bits) ? 1 : 0;
    }
    return covering;
}

inline constexpr CodeTable BuildCodeTable()
{
    CodeTable built{};
    for (u32 index = 0; index < 64; ++index) {
        for (const Code& code : Codes) {
            const u32 length = CodeLength(code.bits);
            if ((index & ((1u << length) - 1)) != CodePattern(code.bits))
                continue;
            CodeEntry& entry = built.entry[index];
            entry.kind = code.kind;
            if (code.kind == CodeLevel) {
                entry.length = u8(length);
                entry.run = code.run;
                entry.level_selector = u8(32 * MultiplierIndex(code.level));
            }
        }
    }
    return built;
}

inline constexpr bool EveryIndexHasOneCode()
{
    for (u32 index = 0; index < 64; ++index)
        if (CodesCovering(index) != 1)
            return false;
    return true;
}
static_assert(EveryIndexHasOneCode(), "the codes form a complete prefix code of at most 6 bits");

inline constexpr CodeTable table = BuildCodeTable();

// Width in bits of an escaped magnitude, [level j][selector k][position p].
inline constexpr u32 bitzz[8][4][16] = {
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

// Dequantisation step, a power of two, same index.
inline constexpr u32 qzz[8][4][16] = {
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

// Away from position 0 an escaped magnitude times its step stays within 255.
inline constexpr bool EscapesStayInRange()
{
    for (s32 j = 0; j < 8; ++j)
        for (s32 k = 0; k < 4; ++k)
            for (s32 p = 1; p < 16; ++p)
                if (((1u << bitzz[j][k][p]) - 1) * qzz[j][k][p] > 255)
                    return false;
    return true;
}
static_assert(EscapesStayInRange());

}  // namespace opal
