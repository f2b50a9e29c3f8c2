// The Jade and Onyx band format beside what all families share (tavi-coefficients.h):
// where each basis product lands in a block, and the AC codes' lookup by six bits.
// The module's decoders and the plain reference decoders both read these. Constant
// and with internal linkage: each file that reads one at run time keeps its own copy.
#pragma once

#include "tavi-coefficients.h"
#include "tavix-types.h"

namespace jade_format {

// The basis products of the 4x4 inverse transform, K0 = 178, K1 = 237, K2 = 98.
constexpr s32 K0 = tavi::BasisEven, K1 = tavi::BasisHigh, K2 = tavi::BasisLow;
constexpr s32 Products[12] = {K0 * K1,  K0 * K2,  -K0 * K2, -K0 * K1, K0 * K0,  -K0 * K0,
                              K1 * K1,  K1 * K2,  -K1 * K2, -K1 * K1, K2 * K2,  -K2 * K2};

// [zigzag position][4 * block row + block column]: the product a unit coefficient at
// the position adds to that sample. Position 0 never carries a coefficient of its own.
constexpr u32 dwMulIdx[16][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
    {4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4},
    {6, 7, 8, 9, 7, 10, 11, 8, 8, 11, 10, 7, 9, 8, 7, 6},
    {4, 5, 5, 4, 4, 5, 5, 4, 4, 5, 5, 4, 4, 5, 5, 4},
    {1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2},
    {0, 3, 3, 0, 1, 2, 2, 1, 2, 1, 1, 2, 3, 0, 0, 3},
    {0, 1, 2, 3, 3, 2, 1, 0, 3, 2, 1, 0, 0, 1, 2, 3},
    {1, 1, 1, 1, 3, 3, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2},
    {7, 10, 11, 8, 9, 8, 7, 6, 6, 7, 8, 9, 8, 11, 10, 7},
    {4, 5, 5, 4, 5, 4, 4, 5, 5, 4, 4, 5, 4, 5, 5, 4},
    {7, 9, 6, 8, 10, 8, 7, 11, 11, 7, 8, 10, 8, 6, 9, 7},
    {1, 3, 0, 2, 2, 0, 3, 1, 2, 0, 3, 1, 1, 3, 0, 2},
    {1, 2, 2, 1, 3, 0, 0, 3, 0, 3, 3, 0, 2, 1, 1, 2},
    {10, 8, 7, 11, 8, 6, 9, 7, 7, 9, 6, 8, 11, 7, 8, 10},
};

// The table holds what the basis says: position m is the frequency pair (v, h), and
// sample (r, c) gets basis vector v at r times basis vector h at c.
constexpr bool ProductMapMatchesBasis()
{
    for (s32 m = 1; m < 16; ++m)
        for (s32 k = 0; k < 16; ++k)
            if (Products[dwMulIdx[m][k]] != tavi::Basis[tavi::ScanU[m]][k / 4] * tavi::Basis[tavi::ScanV[m]][k % 4])
                return false;
    return true;
}
static_assert(ProductMapMatchesBasis());

// kind, length in bits, run, 16 times the level-code index; escape and end of block
// keep 0 in the last three.
struct CodeEntry {
    u8 kind;
    u8 length;
    u8 run;
    u8 level16;
};

struct CodeTable {
    CodeEntry entry[64];
};

constexpr CodeTable BuildCodeTable()
{
    CodeTable built{};
    for (u32 index = 0; index < 64; ++index)
        for (const tavi::Code& code : tavi::Codes) {
            const u32 length = tavi::CodeLength(code.bits);
            if ((index & ((1u << length) - 1)) != tavi::CodePattern(code.bits))
                continue;
            built.entry[index] = code.kind == tavi::CodeLevel
                                     ? CodeEntry{code.kind, u8(length), code.run,
                                                 u8(16 * tavi::MultiplierIndex(code.level))}
                                     : CodeEntry{code.kind, 0, 0, 0};
        }
    return built;
}

}  // namespace jade_format
