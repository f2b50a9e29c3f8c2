// The plain path of the Opal block decoder: the handheld's algorithm in C++. A 32-bit
// window refilled two bytes at a time with its count in the top byte, the coefficients
// kept by scan position with the columns they reach noted in the scan register, and a
// transform that takes only the columns a block has, clamping only a block that leaves
// 0..255. The handheld (tavi-opal-arm.h) runs this very code with its shifts and most
// of its transforms in ARM instructions; the sanitizer builds and the plain fuzzers run
// it as it stands, and the per-routine tests hold the fast paths to it.
#pragma once

#include "tavi-opal-block.h"

namespace opal {
namespace {
namespace plain {

// ---- The window ----
using BitWindow = BitWindowOf<u32, 24>;
using WindowBits = BitWindow::WindowBits;

// A fast refill takes two bytes: `next` may take one while it is at most 2 bytes short
// of the band's fast zone's end.
constexpr s32 RefillReach = 2;

// `next` is even here: the band's first byte after byte 0 comes alone when its
// address is odd (AlignWindow).
[[gnu::always_inline]] inline void RefillFast(BitWindow& w)
{
    w.Take(*reinterpret_cast<const BandHalf*>(w.next));
    w.next += 2;
}

// Whether Refill takes its two bytes unchecked: anywhere in the fast zone.
template <class Band>
[[gnu::always_inline]] inline bool RefillsFast(const Band& in, const BitWindow& w)
{
    return !in.NearAnEnd(w);
}

// Before a block's header: its 13 bits in hand.
template <class Band>
[[gnu::always_inline]] inline void StartBlock(Band& in, BitWindow& w)
{
    if (!w.Has(BitWindow::HeaderBits)) {
        if (in.MayRefillFast(w))
            in.RefillFast(w);
        else
            in.Fill(w, BitWindow::HeaderBits);
    }
}

// Shifts by the low byte of a word that holds other fields above it, as an ARM shift by
// a register does by itself (the low bytes used here are below 32); elsewhere the count
// is masked, which x86 does by itself.
[[gnu::always_inline]] inline u32 ShiftRightByLowByte(u32 x, u32 word) { return x >> (word & 31); }
[[gnu::always_inline]] inline u32 ShiftSignedRightByLowByte(u32 x, u32 word) { return u32(s32(x) >> (word & 31)); }

// ---- The code loop's coefficients ----
// A step word holds above its low byte the position's horizontal frequency as a bit in
// bits 28-31, which the code loop ORs into the scan register (see DecodingTables).
constexpr u32 StepColumnShift = ColumnBitShift + 8;
constexpr u32 StepWord(u32 p, u32 log2_step) { return (1u << ScanV[p]) << StepColumnShift | (StepScale - log2_step); }

// Adds a coefficient at its scan position, noting its horizontal frequency in the scan
// register.
[[gnu::always_inline]] inline void AddCoefficient(CodeCursor& c, u32* coef, u32 position, u32 step, u32 value)
{
    At(coef, position) += value;
    c.scan |= step >> 8;
}

// The columns of coefficients a block's transform takes: up to the highest horizontal
// frequency that holds one.
template <class Tables>
[[gnu::always_inline]] inline u32 ColumnsOf(const Tables& decoding, const CodeCursor& c)
{
    return decoding.column_count[(c.scan >> ColumnBitShift) & 15];
}

// ---- The transform ----
// A coefficient x at scan position P adds Basis[u][r] * Basis[v][c] * x to the
// accumulator of row r, column c. The sums are exact modulo 2^32 (the accumulators wrap
// like the 32-bit registers they stand for), so the block gathers its coefficients by
// position first and applies the basis once, a pass down the columns then one across
// the rows, which gives the very same accumulators as adding each coefficient's whole
// pattern.
// coef[p] holds the coefficient of scan position p; Positions.at[u][v] finds it.
struct PositionTable {
    u8 at[4][4];
};
constexpr PositionTable BuildPositions()
{
    PositionTable built{};
    for (u8 p = 0; p < 16; ++p)
        built.at[ScanU[p]][ScanV[p]] = p;
    return built;
}
constexpr PositionTable Positions = BuildPositions();

// A product with a basis weight as one multiply instruction: left to itself, the
// compiler spells 237 and 98 out in three shifts and adds. Measured with the ARM
// count (short form): Opal 352x288 level 7 planar takes 17.62 instructions a pixel
// with the empty asm, 17.79 without it.
[[gnu::always_inline]] inline u32 Weighted(u32 x, u32 weight)
{
    asm("" : "+r"(weight));
    return x * weight;
}

// out[k] = sum over frequencies f of x_f * Basis[f][k], with the basis's symmetry: the
// even frequencies give the same pair mirrored, the odd ones opposite. HasF is false
// for a frequency known to hold zero.
template <bool Has1, bool Has2, bool Has3>
[[gnu::always_inline]] inline void ApplyBasis(u32 x0, u32 x1, u32 x2, u32 x3, u32* out)
{
    const u32 even0 = Weighted(Has2 ? x0 + x2 : x0, Even);
    const u32 even1 = Has2 ? Weighted(x0 - x2, Even) : even0;
    const u32 odd0 = (Has1 ? Weighted(x1, High) : 0) + (Has3 ? Weighted(x3, Low) : 0);
    const u32 odd1 = (Has1 ? Weighted(x1, Low) : 0) - (Has3 ? Weighted(x3, High) : 0);
    out[0] = even0 + odd0;
    out[1] = even1 + odd1;
    out[2] = even1 - odd1;
    out[3] = even0 - odd0;
}

// The first pass, down the block: each horizontal frequency below ColumnCount gets its
// vertical basis applied, into down[4 * v + r]. The coefficients it read are left zero
// for the next block; those of higher frequencies are zero already.
template <u32 ColumnCount>
[[gnu::always_inline]] inline void DownPass(u32* coef, u32* down)
{
#pragma GCC unroll 4
    for (s32 v = 0; v < s32(ColumnCount); ++v) {
        ApplyBasis<true, true, true>(coef[Positions.at[0][v]], coef[Positions.at[1][v]], coef[Positions.at[2][v]],
                                        coef[Positions.at[3][v]], down + 4 * v);
#pragma GCC unroll 4
        for (s32 u = 0; u < 4; ++u)
            coef[Positions.at[u][v]] = 0;
    }
}

// The second pass, across row r: the block's accumulators of that row, columns 0 to 3.
template <u32 ColumnCount>
[[gnu::always_inline]] inline void AcrossPass(const u32* down, s32 r, u32* row)
{
    ApplyBasis<(ColumnCount > 1), (ColumnCount > 2), (ColumnCount > 3)>(
        down[r], ColumnCount > 1 ? down[4 + r] : 0, ColumnCount > 2 ? down[8 + r] : 0,
        ColumnCount > 3 ? down[12 + r] : 0, row);
}

// The block's sixteen accumulators, for the blocks that need them whole.
template <u32 ColumnCount>
void BlockFromCoefficients(u32* coef, u32* acc)
{
    u32 down[16];
    DownPass<ColumnCount>(coef, down);
#pragma GCC unroll 4
    for (s32 r = 0; r < 4; ++r)
        AcrossPass<ColumnCount>(down, r, acc + 4 * r);
}

using BlockBuilder = void (*)(u32* coef, u32* acc);
constexpr BlockBuilder BlockBuilders[4] = {
    BlockFromCoefficients<1>, BlockFromCoefficients<2>, BlockFromCoefficients<3>, BlockFromCoefficients<4>};

// Row r of a block's accumulators; last_extra is what the codes on scan position 0 add
// to the last one.
template <u32 ColumnCount>
[[gnu::always_inline]] inline void SampleRow(const u32* down, s32 r, u32 last_extra, u32* row)
{
    AcrossPass<ColumnCount>(down, r, row);
    if (r == 3)
        row[3] += last_extra;
}

// The samples of a block with coefficients straight from its second pass, a row at a
// time, with no accumulator stored. On the plain path a sample is clamped only when
// some sample of the block leaves 0..255: the pass then runs again, clamping.
template <u32 ColumnCount, class Lanes>
void PackFromCoefficients(u32* coef, u32 last_extra, u8* out, s32 line)
{
    u32 down[16];
    DownPass<ColumnCount>(coef, down);
    // The first pass's results go to memory once, and each row reads back its own: left
    // to itself, the compiler keeps them all in registers and spills more than it
    // stores. Measured with the ARM count, Opal 352x288 level 1 planar: 27.84
    // instructions a pixel with the empty asm, 28.18 without it.
    if (ColumnCount >= 2)
        asm("" : : "r"(down) : "memory");
    if constexpr (ColumnCount == 1 && Lanes::SamplesLine == LumaLanes::SamplesLine) {
        // One column of luma: a row's four samples are one, but for the last of row 3.
        // Measured with the ARM count, Opal 352x288 planar: level 1 takes 25.99
        // instructions a pixel with this path, 26.09 without it; level 7 14.80 and 14.87.
        u32 sample[4];
        u32 spread = 0;
#pragma GCC unroll 4
        for (s32 r = 0; r < 4; ++r) {
            sample[r] = u32(s32(Weighted(down[r], Even)) >> AccumulatorShift);
            spread |= sample[r];
        }
        const u32 last = u32(s32(Weighted(down[3], Even) + last_extra) >> AccumulatorShift);
        if ((spread | last) <= 255) {
#pragma GCC unroll 4
            for (s32 r = 0; r < 4; ++r) {
                u32 fill = sample[r] | sample[r] << 8;
                fill |= fill << 16;
                if (r == 3)
                    fill = (fill & 0x00FFFFFF) | last << 24;
                StoreWord(out + r * line, fill);
            }
            return;
        }
    }
    u32 word[4] = {0, 0, 0, 0};
    u32 spread = 0;  // all samples ORed: above 255 when one leaves the range
    // The words go out as soon as their rows are done (a chroma word holds two rows), so
    // that few stay in registers; a block out of range writes them again.
#pragma GCC unroll 4
    for (s32 r = 0; r < 4; ++r) {
        u32 row[4];
        SampleRow<ColumnCount>(down, r, last_extra, row);
#pragma GCC unroll 4
        for (s32 c = 0; c < 4; ++c) {
            const u32 sample = u32(s32(row[c]) >> AccumulatorShift);
            spread |= sample;
            word[Lanes::Word(r, c)] |= sample << Lanes::Shift(r, c);
        }
        Lanes::StoreRowsDone(out, line, r, word);
    }
    if (spread > 255) {
#pragma GCC unroll 4
        for (u32& value : word)
            value = 0;
        for (s32 r = 0; r < 4; ++r) {
            u32 row[4];
            SampleRow<ColumnCount>(down, r, last_extra, row);
            for (s32 c = 0; c < 4; ++c)
                word[Lanes::Word(r, c)] |= u32(SampleOf(row[c])) << Lanes::Shift(r, c);
        }
        Lanes::Store(out, line, word);
    }
}

// The samples of a block with coefficients by its columns.
template <class Lanes>
constexpr PackBuilder PackBuilders[4] = {
    PackFromCoefficients<1, Lanes>, PackFromCoefficients<2, Lanes>, PackFromCoefficients<3, Lanes>,
    PackFromCoefficients<4, Lanes>};

template <class Lanes>
[[gnu::always_inline]] inline void PackCoefficients(u32 column_count, u32* coef, u32 last_extra, u8* out, s32 line)
{
    PackBuilders<Lanes>[column_count - 1](coef, last_extra, out, line);
}

// The block's sixteen accumulators, for the blocks that need them whole; the
// coefficients come back zero.
inline void Accumulate(u32 column_count, u32* coef, u32 last_extra, u32* acc)
{
    BlockBuilders[column_count - 1](coef, acc);
    acc[15] += last_extra;
}

}  // namespace plain
}  // namespace
}  // namespace opal
