// The desktop's SSE2 path of the Opal block decoder: a 64-bit window refilled by one
// unaligned 8-byte load, the coefficients gathered in frequency order, and both passes
// of the transform four lanes at a time with no branch on the frequencies present. It
// decodes every block to the plain path's samples (tavi-opal-plain.h); the per-routine
// tests hold it to that.
#pragma once

#if !defined(__SSE2__)
#error "tavi-opal-sse2.h is the desktop's SSE2 path: it needs an x86 processor with SSE2"
#endif

#include "tavi-opal-block.h"
#include "tavi-opal-plain.h"
#include "tavi-sse2.h"

namespace opal {
namespace {
namespace sse2 {

// ---- The window ----
using BitWindow = BitWindowOf<unsigned long long, 0>;
using WindowBits = BitWindow::WindowBits;

// Eight bytes of the band from any address (as a typedef, which lets the alignment drop).
typedef unsigned long long BandEight __attribute__((may_alias, aligned(1)));

// An 8-byte load from at most fast_end - 7 ends at fast_end + 1, before the band's end.
constexpr s32 RefillReach = 7;

// Eight bytes above the held bits, of which the whole ones that fit are counted: at
// least 56 bits are then held.
[[gnu::always_inline]] inline void RefillFast(BitWindow& w)
{
    const u32 held = u32(w.Held());
    w.bits |= *reinterpret_cast<const BandEight*>(w.next) << held;
    w.next += (63 - held) >> 3;
    w.count = (held | 56) << BitWindow::CountShift;
}

// Whether Refill takes its eight bytes unchecked.
template <class Band>
[[gnu::always_inline]] inline bool RefillsFast(const Band& in, const BitWindow& w)
{
    return in.MayRefillFast(w);
}

// A block starts with a full window while the band allows it, so that its codes seldom
// take the refill, a branch that the data decides. Measured in one run, Opal 352x288
// planar: level 1 about 5% faster so, level 7 about 3% slower.
template <class Band>
[[gnu::always_inline]] inline void StartBlock(Band& in, BitWindow& w)
{
    if (in.MayRefillFast(w))
        in.RefillFast(w);
    else if (!w.Has(BitWindow::HeaderBits))
        in.Fill(w, BitWindow::HeaderBits);
}

// A level code's low byte is its length alone, below 64.
[[gnu::always_inline]] inline WindowBits ShiftRightByLowByte(WindowBits x, u32 word) { return x >> (word & 63); }
using plain::ShiftSignedRightByLowByte;

// ---- The transform ----
// On the desktop a block's accumulators are shifted, clamped and packed four rows at a
// time: packing with signed saturation to 16 bits, then with unsigned saturation to 8,
// gives 0 below the range and 255 above it, as SampleOf does.
using RowLanes = s32 __attribute__((vector_size(16)));
using ByteLanes = char __attribute__((vector_size(16)));
using tavi::sse2::HalfLanes;
using tavi::sse2::WordLanes;

inline ByteLanes PackRows(LumaLanes, const RowLanes* row)
{
    return __builtin_ia32_packuswb128(__builtin_ia32_packssdw128(row[0], row[1]),
                                      __builtin_ia32_packssdw128(row[2], row[3]));
}

inline ByteLanes PackRows(ChromaLanes, const RowLanes* row)
{
    const HalfLanes rows02 = __builtin_ia32_packssdw128(row[0], row[2]);
    const HalfLanes rows13 = __builtin_ia32_packssdw128(row[1], row[3]);
    return __builtin_ia32_packuswb128(__builtin_shufflevector(rows02, rows13, 0, 8, 1, 9, 2, 10, 3, 11),
                                      __builtin_shufflevector(rows13, rows02, 4, 12, 5, 13, 6, 14, 7, 15));
}

// The desktop's code loop gathers a block's coefficients in frequency order, the
// coefficient of vertical frequency u and horizontal frequency v in word 4v + u (its
// step word says where, see DecodingTables), so that the block takes both passes whole,
// four lanes at a time, with no branch on the frequencies present: which are present
// varies from block to block, and the branch on it mispredicted often enough to cost
// more than the multiplies it saved.
constexpr u32 FrequencyWord(u32 p) { return 4 * ScanV[p] + ScanU[p]; }
static_assert(FrequencyWord(0) == 0, "the DC stays in word 0");

static_assert(Even == u32(tavi::BasisEven) && High == u32(tavi::BasisHigh) && Low == u32(tavi::BasisLow));

// The block's accumulators, row r in lanes 0-3 of acc[r]; the coefficients come back zero.
[[gnu::always_inline]] inline void AccumulatorRows(u32* coef, u32 last_extra, WordLanes* acc)
{
    WordLanes column[4];  // column[v]: horizontal frequency v, a vertical frequency in each lane
    __builtin_memcpy(column, coef, sizeof column);
    const WordLanes zero{};
#pragma GCC unroll 4
    for (s32 v = 0; v < 4; ++v)
        __builtin_memcpy(coef + 4 * v, &zero, sizeof zero);
    // Across first: at[c] holds block column c's sums, a vertical frequency in each lane.
    const tavi::sse2::WeightLanes k = tavi::sse2::Weights();
    WordLanes at[4];
    tavi::sse2::ApplyBasisLanes(k, column, at);
    // Transposed, down: by[u] holds vertical frequency u's sums at the four block columns.
    WordLanes by[4];
    tavi::sse2::Transpose(at, by);
    tavi::sse2::ApplyBasisLanes(k, by, acc);
    acc[3] += WordLanes{0, 0, 0, last_extra};
}

// The samples of a block with coefficients, to a word-aligned place `out` (see the
// lanes' Store).
template <class Lanes>
void PackFromCoefficients(u32* coef, u32 last_extra, u8* out, s32 line)
{
    WordLanes acc[4];
    AccumulatorRows(coef, last_extra, acc);
    RowLanes row[4];
#pragma GCC unroll 4
    for (s32 r = 0; r < 4; ++r)
        row[r] = reinterpret_cast<RowLanes>(acc[r]) >> AccumulatorShift;
    const WordLanes packed = reinterpret_cast<WordLanes>(PackRows(Lanes{}, row));
    const u32 word[4] = {packed[0], packed[1], packed[2], packed[3]};
    Lanes::Store(out, line, word);
}

template <class Lanes>
[[gnu::always_inline]] inline void PackCoefficients(u32 /*column_count*/, u32* coef, u32 last_extra, u8* out,
                                                    s32 line)
{
    PackFromCoefficients<Lanes>(coef, last_extra, out, line);
}

inline void BlockAccumulators(u32* coef, u32 last_extra, u32* acc)
{
    WordLanes rows[4];
    AccumulatorRows(coef, last_extra, rows);
    __builtin_memcpy(acc, rows, sizeof rows);
}

// ---- The code loop's coefficients ----
// A step word holds above its low byte the byte offset of its position's coefficient in
// frequency order, and nothing else (see AccumulatorRows).
constexpr u32 StepPlaceShift = 8;
constexpr u32 StepWord(u32 p, u32 log2_step)
{
    return (4 * FrequencyWord(p)) << StepPlaceShift | (StepScale - log2_step);
}

// Adds a coefficient in frequency order, where its step word says.
[[gnu::always_inline]] inline void AddCoefficient(CodeCursor&, u32* coef, u32, u32 step, u32 value)
{
    At(coef, step >> StepPlaceShift) += value;
}

// The transform takes every column.
template <class Tables>
[[gnu::always_inline]] inline u32 ColumnsOf(const Tables&, const CodeCursor&)
{
    return 4;
}

// The block's sixteen accumulators; the coefficients come back zero.
inline void Accumulate(u32, u32* coef, u32 last_extra, u32* acc) { BlockAccumulators(coef, last_extra, acc); }

}  // namespace sse2
}  // namespace
}  // namespace opal
