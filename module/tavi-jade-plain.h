// The plain path of the Jade and Onyx block decoder: the handheld's algorithm in C++.
// The same 32-bit reader with its halfword refill and its count in the top byte, the
// same loop of one code a lookup over the packed code words, the same record of the
// reader's state and the same row pass as the handheld's ARM code (tavi-jade-arm.h),
// which replaces DecodeCodes and the row pass instruction for instruction. The
// sanitizer builds and the plain fuzzers run this path, and the per-routine tests
// hold the handheld's and the desktop's routines to it.
#pragma once

#include "tavi-jade-block.h"

namespace jade {
namespace {
namespace plain {

// An ARM register shift: by the low byte of `count`, nothing left from 32 on.
inline u32 ShiftRightByLowByte(u32 x, u32 count)
{
    count &= 255;
    return count < 32 ? x >> count : 0;
}

// The count of held bits is kept as `spare`, the held bits less 16, in the top byte: a
// drop then sets the sign that the next refill tests, and the block decoder subtracts
// a code's length shifted up from its table word with no conversion.
constexpr s32 SpareOne = 1 << 24;  // one bit in `spare`

// Fewer than 16 bits held: an aligned halfword while two bytes are left, then the last
// byte, then zero bits; `next` never passes the byte after `last`, so one comparison
// with `last` tells whether two bytes are left. The bits above the held ones are zero.
inline void RefillHalfword(u32& bits, s32& spare, const u8*& next, const u8* last)
{
    spare += 16 * SpareOne;
    const u32 held = u32(spare) >> 24;
    if (next < last) {
        u16 pair;
        __builtin_memcpy(&pair, __builtin_assume_aligned(next, 2), 2);
        bits |= u32(pair) << held;
        next += 2;
    } else if (next == last) {
        bits |= u32(*next++) << held;
    }
}

// The band's reader. Refill() makes at least 16 bits available; it never reads past
// `last`, so a corrupt or truncated band cannot make it read outside its bytes.
struct BandReader {
    const u8* next;
    const u8* last;  // the band's last byte; for an empty band, the byte before it
    u32 bits;
    s32 spare;  // (held bits - 16) << 24

    BandReader(const u8* first, const u8* stop) : next(first), last(stop - 1), bits(0), spare(-16 * SpareOne)
    {
        // The halfword loads need an even address: an odd first byte comes alone.
        if ((reinterpret_cast<usize>(first) & 1) && first < stop) {
            bits = *next++;
            spare = (8 - 16) * SpareOne;
        }
    }

    void Refill()
    {
        if (spare < 0)
            RefillHalfword(bits, spare, next, last);
    }
    void Drop(u32 count)
    {
        bits >>= count;
        spare -= s32(count) * SpareOne;
    }
    // A block starts with at least 16 bits held, as each block leaves them.
    void StartBlocks() { Refill(); }
};

// The reader goes into the pass's record while its blocks are decoded, and back after.
inline void BeginPass(PassTables& pass, const BandReader& in)
{
    Blocks& b = pass.blocks;
    b.last = in.last, b.bits = in.bits, b.spare = in.spare, b.next = in.next;
}
inline void EndPass(BandReader& in, const PassTables& pass)
{
    in.bits = pass.blocks.bits, in.spare = pass.blocks.spare, in.next = pass.blocks.next;
}

// Decodes a block's DC, flat marker or type, AC codes and end code from the reader in
// the pass's record, adding each code's level to the coefficients at `b.at`; the block
// leaves at least 16 bits held, so that the next block's DC and head need no refill.
// Returns the coefficients' positions (position 0 never), or 0 for a block without AC
// codes, and sets `base`, every accumulator's start. While the codes run, the block's
// DC waits in the top byte of `used`.
inline u32 DecodeCodes(PassTables& pass, u32& base)
{
    Blocks& b = pass.blocks;
    u32 bits = b.bits;
    s32 spare = b.spare;
    const u8* next = b.next;
    u32* const at = b.at;
    u32 used = bits & b.dcMask;
    bits >>= b.dcBits;
    spare -= s32(b.dcBits) * SpareOne;
    u32 start;
    if ((bits & 3) == 0) {
        // A flat block: every accumulator from the DC.
        start = u32(b.dcFlatTable[used]);
        used = 0;
    } else {
        const u8* const levels = b.levels[bits & 7];
        bits >>= 3;
        used <<= 24;
        u32 m = 0;
        spare -= 3 * SpareOne;
        for (;;) {
            if (spare < 0)
                RefillHalfword(bits, spare, next, b.last);
            const u32 code = b.codes[bits & 63];
            if (code < FirstNonLevelWord) {
                // A level code: the length in bits 0-7, the run in 8-11, the level row in 16-23.
                spare = s32(u32(spare) - (code << 24));
                bits = ShiftRightByLowByte(bits, code);
                m = (m + (code >> 8)) & 15;
                at[m] += u32(levels[m + (code >> 16)]) - 128;
                used |= b.one << m;
                continue;
            }
            if (code >= 2 * FirstNonLevelWord)
                break;
            // An escape: a 4-bit run, the position's escBits of magnitude, a sign bit.
            m = (m + 1 + (bits >> 3)) & 15;
            if (m == 0) {
                // An escape that lands on position 0 takes 16 bits and adds nothing.
                bits >>= PositionZeroEscapeBits;
                spare -= s32(PositionZeroEscapeBits) * SpareOne;
                continue;
            }
            const u8* const escape =
                reinterpret_cast<const u8*>(b.escapesLessLevels + (reinterpret_cast<usize>(levels) >> 2)) + 2 * m;
            const u32 width = escape[escBits];
            const s32 value = b.signMag[(width << 8) + ((bits << 17) >> 24)];
            bits >>= width + EscapeFixedBits;
            spare -= s32(width + EscapeFixedBits) * SpareOne;
            // The value shifted by the position's g needs no wrap to a signed byte: a ROM
            // shift never exceeds its block type k (JadeRomTest checks it), and the
            // type's k - g magnitude bits shifted by g stay below 2^k <= 128.
            at[m] += u32(value) << escape[escShift];
            used |= b.one << m;
        }
        // The end of the block: its start from the DC.
        start = u32(b.dcTable[used >> 24]);
        used &= 0x00ffffff;
        if (used & 1) {
            // Codes that landed on position 0 (only after runs that wrap) add their sum
            // times product 0 to every accumulator, wrapping as the table's additions would.
            start += b.product0 * at[0];
            at[0] = 0;
            used &= ~1u;
        }
    }
    // Both end with two bits, and a refill if fewer than 16 are left.
    bits >>= 2;
    spare -= 2 * SpareOne;
    if (spare < 0)
        RefillHalfword(bits, spare, next, b.last);
    b.bits = bits, b.spare = spare, b.next = next;
    base = start;
    return used;
}

// A block row of four samples: one call where the target takes a row whole.
template <typename Target>
inline void PutRow(Target& out, u32 r, u32 s0, u32 s1, u32 s2, u32 s3)
{
    if constexpr (requires { out.PutRow(r, s0, s1, s2, s3); }) {
        out.PutRow(r, s0, s1, s2, s3);
    } else {
        out.Put(r, 0, s0), out.Put(r, 1, s1);
        out.Put(r, 2, s2), out.Put(r, 3, s3);
    }
}

// The pass along one block row of column sums, `Right` the rightmost horizontal
// frequency present: those right of it are zero and their products are left out.
template <u32 Right>
inline Four AlongRow(const Basis& k, u32 base, const u32 (&sums)[4])
{
    if constexpr (Right == 1) {
        const u32 even = base + k.k0 * sums[0];
        const u32 odd0 = k.k1 * sums[1], odd1 = k.k2 * sums[1];
        return {even + odd0, even + odd1, even - odd1, even - odd0};
    } else if constexpr (Right == 2) {
        const u32 even0 = base + k.k0 * (sums[0] + sums[2]);
        const u32 even1 = base + k.k0 * (sums[0] - sums[2]);
        const u32 odd0 = k.k1 * sums[1], odd1 = k.k2 * sums[1];
        return {even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
    } else {
        return Inverse(k, base, sums[0], sums[1], sums[2], sums[3]);
    }
}

// The rows of a block with horizontal frequencies 0 to Right (1 to 3), from the sums of
// its columns: each row's samples shifted, clamped when one leaves 0-255, and stored.
template <u32 Right, typename Target>
void WriteRows(const Basis& k, u32 base, const u32 (&sums)[4][4], u32 shift, Target& out)
{
#pragma GCC unroll 4
    for (u32 r = 0; r < 4; ++r) {
        const Four y = AlongRow<Right>(k, base, sums[r]);
        s32 v0 = s32(y.y0) >> shift, v1 = s32(y.y1) >> shift;
        s32 v2 = s32(y.y2) >> shift, v3 = s32(y.y3) >> shift;
        // Most rows need no clamp: one test for all four, which a sample below 0 or
        // above 255 fails by setting a bit above the low eight.
        if (u32(v0 | v1 | v2 | v3) > 255) {
            v0 = s32(Clamped(v0)), v1 = s32(Clamped(v1));
            v2 = s32(Clamped(v2)), v3 = s32(Clamped(v3));
        }
        PutRow(out, r, u32(v0), u32(v1), u32(v2), u32(v3));
    }
}

// Four rows whose samples are each alike: v0 in every sample of row 0, and so on.
template <typename Target>
inline void PutRowsAlike(u32 v0, u32 v1, u32 v2, u32 v3, Target& out)
{
    PutRow(out, 0, v0, v0, v0, v0);
    PutRow(out, 1, v1, v1, v1, v1);
    PutRow(out, 2, v2, v2, v2, v2);
    PutRow(out, 3, v3, v3, v3, v3);
}

// What the row pass stores through, in C++; the handheld's Rows (tavi-jade-arm.h)
// does the same in its own instructions.
struct Rows {
    template <u32 Right, typename Target>
    static void Write(const Basis& k, u32 base, const u32 (&sums)[4][4], u32 shift, Target& out)
    {
        WriteRows<Right>(k, base, sums, shift, out);
    }
    template <typename Target>
    static void Alike(u32 v0, u32 v1, u32 v2, u32 v3, Target& out)
    {
        PutRowsAlike(v0, v1, v2, v3, out);
    }
    static void Clear(u32 (&at)[16])
    {
        for (u32& coefficient : at)
            coefficient = 0;
    }
    template <u32 Right>
    static void SeparatePasses(u32 (&)[4][4])
    {
    }
};

// The pass down the columns of coefficients up to `Right`, the rightmost horizontal
// frequency present, then along the block rows; columns right of it are zero and
// neither pass touches them. Column h becomes its vertical basis sums at the four
// block rows. The coefficients come back zero.
template <u32 Right, typename RowPass, typename Target>
void WriteUpTo(Coefficients& c, u32 used, u32 base, u32 shift, Target& out)
{
    const Basis k = BasisInRegisters();
    u32 sums[4][4];  // [block row][h]; only h <= Right is written or read
    // With three or four columns present, clearing all sixteen coefficients at once
    // takes fewer instructions than clearing each column's. Measured with the ARM
    // count: Jade 680/4 320x240 level 0 planar takes 33.97 instructions a pixel so,
    // 34.26 clearing each column, 33.88 clearing all for every block; level 14 Bayer
    // 23.53, 23.80 and 23.64.
    constexpr bool ClearAll = Right >= 2;
#pragma GCC unroll 4
    for (u32 h = 0; h <= Right; ++h) {
        // Column `Right` is present; the others may be empty.
        if (h != Right && (used & ColumnBits(h)) == 0) {
            sums[0][h] = sums[1][h] = sums[2][h] = sums[3][h] = 0;
            continue;
        }
        if ((used & ColumnBits(h, 1)) == 0) {
            // Vertical frequency 0 alone: the same sum at every row.
            sums[0][h] = sums[1][h] = sums[2][h] = sums[3][h] = k.k0 * c(0, h);
            if constexpr (!ClearAll)
                c(0, h) = 0;
            continue;
        }
        const Four r = Inverse(k, 0, c(0, h), c(1, h), c(2, h), c(3, h));
        if constexpr (!ClearAll)
            c(0, h) = c(1, h) = c(2, h) = c(3, h) = 0;
        sums[0][h] = r.y0, sums[1][h] = r.y1, sums[2][h] = r.y2, sums[3][h] = r.y3;
    }
    RowPass::template SeparatePasses<Right>(sums);
    if constexpr (Right == 0) {
        // Only horizontal frequency 0: every sample of a block row is alike, and one
        // test covers the block's four as the row pass's does a row's (Jade 680/4
        // 320x240 level 8 Bayer 26.18 instructions a pixel with a test a row, 26.09 so).
        s32 v[4];
#pragma GCC unroll 4
        for (u32 r = 0; r < 4; ++r)
            v[r] = s32(base + k.k0 * sums[r][0]) >> shift;
        if (u32(v[0] | v[1] | v[2] | v[3]) > 255) {
#pragma GCC unroll 4
            for (s32& value : v)
                value = s32(Clamped(value));
        }
        // A clamped sample above 255 is all ones: a word of four is still 255 each.
        RowPass::Alike(u32(v[0]), u32(v[1]), u32(v[2]), u32(v[3]), out);
    } else {
        RowPass::template Write<Right>(k, base, sums, shift, out);
    }
    if constexpr (ClearAll)
        RowPass::Clear(c.at);
}

// Turns the coefficients into samples and hands each to the target; the coefficients
// come back zero. The columns of coefficients go first, so that each block row's
// samples come out together. `used` (the positions present) is not zero here; every
// accumulator starts at `base`.
template <typename RowPass = Rows, typename Target>
void WriteSamples(Coefficients& c, u32 used, u32 base, u32 shift, Target& out)
{
    if (used & ColumnBits(3))
        WriteUpTo<3, RowPass>(c, used, base, shift, out);
    else if (used & ColumnBits(2))
        WriteUpTo<2, RowPass>(c, used, base, shift, out);
    else if (used & ColumnBits(1))
        WriteUpTo<1, RowPass>(c, used, base, shift, out);
    else
        WriteUpTo<0, RowPass>(c, used, base, shift, out);
}

// Every sample of a block alike (a clamped sample: 0-255, or all ones for 255).
template <typename Target>
inline void FillBlock(Target& out, u32 s)
{
    out.Fill(u8(s));
}

// Decodes one block and writes it through `out`: the reader is the pass's record's.
template <typename Target>
void DecodeBlock(BandReader&, PassTables& pass, Coefficients& c, u32 shift, Target out)
{
    u32 base;
    if (const u32 used = DecodeCodes(pass, base))
        WriteSamples(c, used, base, shift, out);
    else
        FillBlock(out, Sample(base, shift));
}

// Where a luma block goes: word-aligned planar rows, or any.
using AlignedLuma = WordRows;
using Luma = BlockRows<1, 0>;

}  // namespace plain
}  // namespace
}  // namespace jade
