// The pieces of the Opal band decoder: the bit reader and the 4x4 inverse transform
// as additions of precomputed products.
#pragma once

#include "tavi-opal-format.h"

namespace opal {

// Bits enter least significant first: bit 0 of the first byte is the first bit of the
// stream. Bytes are fetched one at a time and only while fewer bits than asked are held.
struct BitReader {
    const u8* next;
    const u8* end;  // the band's budget: no block or code starts once next reaches it
    u32 bits;
    u32 held;

    bool Exhausted() const { return next >= end; }
    void Fill(u32 wanted)
    {
        while (held < wanted) {
            bits |= u32(*next++) << held;
            held += 8;
        }
    }
    u32 Peek(u32 count) const { return bits & ((1u << count) - 1); }
    void Drop(u32 count)
    {
        bits >>= count;
        held -= count;
    }
};

// A coefficient at scan position P adds Basis[u][r] * Basis[v][c] times its value to
// accumulator 4r + c. Each such product is one of the six of a multiply entry, with a
// sign; both are fixed per position and sample, so each position gets its own sixteen
// additions, chosen at compile time.
constexpr s32 WeightClass(s32 weight)
{
    const s32 magnitude = weight < 0 ? -weight : weight;
    return magnitude == 178 ? 0 : magnitude == 237 ? 1 : 2;
}

constexpr s32 ProductOf[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

template <s32 P, s32 Sample>
struct BasisTerm {
    static constexpr s32 row_weight = Basis[ScanU[P]][Sample / 4];
    static constexpr s32 column_weight = Basis[ScanV[P]][Sample % 4];
    static constexpr s32 product = ProductOf[WeightClass(row_weight)][WeightClass(column_weight)];
    static constexpr bool negative = (row_weight < 0) != (column_weight < 0);
};

// Accumulators wrap like the 32-bit registers they stand for; corrupt data may overflow them.
template <s32 P, s32 Sample>
inline void AddTerm(u32* acc, const u32* products)
{
    using Term = BasisTerm<P, Sample>;
    if constexpr (Term::negative)
        acc[Sample] -= products[Term::product];
    else
        acc[Sample] += products[Term::product];
}

template <s32... Samples>
struct SampleList {};

template <s32 P, s32... Samples>
inline void AddTerms(u32* acc, const u32* products, SampleList<Samples...>)
{
    (AddTerm<P, Samples>(acc, products), ...);
}

template <s32 P>
void AddBasis(u32* acc, const s32* entry)
{
    // Read each product once: to the compiler the accumulators might alias the table.
    const u32 products[6] = {u32(entry[0]), u32(entry[1]), u32(entry[2]),
                             u32(entry[3]), u32(entry[4]), u32(entry[5])};
    AddTerms<P>(acc, products, SampleList<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>{});
}

using BasisAdder = void (*)(u32* acc, const s32* products);

// Position 0 carries no coefficient: the decoder handles it before it gets here.
inline constexpr BasisAdder BasisAdders[16] = {
    nullptr,      AddBasis<1>,  AddBasis<2>,  AddBasis<3>,  AddBasis<4>,  AddBasis<5>,
    AddBasis<6>,  AddBasis<7>,  AddBasis<8>,  AddBasis<9>,  AddBasis<10>, AddBasis<11>,
    AddBasis<12>, AddBasis<13>, AddBasis<14>, AddBasis<15>,
};

// The final sample of an accumulator: the floor of acc / 2^15, clamped to 0..255.
inline u8 SampleOf(u32 acc)
{
    const s32 value = s32(acc) >> AccumulatorShift;
    return value < 0 ? 0 : value > 255 ? 255 : u8(value);
}

}  // namespace opal
