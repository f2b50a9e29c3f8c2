// What every path of the Jade and Onyx block decoder shares: the code words of the
// block loop, the pass's tables and the record of its state, a block's coefficients,
// the basis, and the places a block's samples go. The paths (tavi-jade-plain.h,
// tavi-jade-sse2.h, tavi-jade-arm.h) decode a block into these; the band loop in
// tavi-jade.cpp hands the blocks out. Everything here has internal linkage, so that the
// module object carries no COMDAT group.
#pragma once

#include "tavi-coefficients.h"
#include "tavi-jade-format.h"
#include "tavi-jade.h"

namespace jade {
namespace {

using jade_format::CodeEntry;
using jade_format::CodeTable;
using tavi::CodeEnd;
using tavi::CodeEscape;
using tavi::CodeLevel;

// The AC codes' lookup by the next six bits of the stream.
constexpr CodeTable table = jade_format::BuildCodeTable();

// The same lookup in one word per entry, for the block loop. A level code holds its
// length in bits 0-7, its run in bits 8-11 and 16 times its level-code index in bits
// 16-23: adding the word shifted right by 8 to the zigzag position and keeping the low
// four bits adds the run, and the word shifted right by 16 is the offset of the level
// row. Escapes and the end of block hold their kind from bit 24 up.
struct PackedCodeTable {
    u32 word[64];
};

constexpr u32 FirstNonLevelWord = 1u << 24;

constexpr PackedCodeTable PackCodeTable()
{
    PackedCodeTable packed{};
    for (u32 index = 0; index < 64; ++index) {
        const CodeEntry& e = table.entry[index];
        packed.word[index] = e.kind == CodeLevel ? u32(e.length) | u32(e.run) << 8 | u32(e.level16) << 16
                                                 : u32(e.kind) << 24;
    }
    return packed;
}

constexpr PackedCodeTable PackedCodes = PackCodeTable();
// "00" ends a block, "111" is an escape.
static_assert(PackedCodes.word[0] >> 24 == CodeEnd && PackedCodes.word[0b111] >> 24 == CodeEscape);

// The band's bit stream, first bit in bit 0 of its first byte: a little-endian
// halfword load brings in two bytes in stream order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// The decoding state that stays fixed for one pass of one band. A block's level and
// escape rows are found by the three bits that follow its DC, as they stand in the
// stream, rather than by the block type that they spell in reverse order.
struct PassTables {
    const jade_table& t;
    const jade_escape (*escapes[8])[16];  // escapeTable[p][q][type]
    // What a block's decoding reads; the handheld's block decoder finds each member by
    // its offset from `levels`.
    struct Blocks {
        // The plain and the handheld's block decoder keep the reader here while a pass
        // runs: the handheld's takes these nine words with one load multiple below
        // `levels` (what the code loop keeps in registers, and the reader) and stores
        // the reader's three back with one store multiple. The desktop's SSE2 decoder
        // keeps its reader apart and reads none of them.
        u32 dcBits;
        u32 dcMask;
        const u8* last;  // the band's last byte
        const u32* codes;
        u32* at;  // the coefficients
        u32 one;
        u32 bits;
        s32 spare;
        const u8* next;
        const u8* levels[8];      // levelTable[p][q][type]
        usize escapesLessLevels;  // a type's escape rows less a quarter of its level rows' address
        const s8* signMag;        // signMagTable
        const s32* dcTable;
        const s32* dcFlatTable;
        u32 product0;  // mulTable[129][0], product 0 itself
    } blocks;
};
using Blocks = PassTables::Blocks;

// A member's offset from `levels`, where the handheld's block decoder's pointer points.
constexpr u32 Beyond(usize offset) { return u32(offset - __builtin_offsetof(Blocks, levels)); }

// Escape: 3 code bits, a 4-bit run field, escBits magnitude bits and a sign bit.
constexpr u32 EscapeFixedBits = 3 + 4 + 1;
// At position 0 an escape finds escBits 8, for which no sign-magnitude row exists: it
// takes its 16 bits and adds nothing.
constexpr u32 PositionZeroEscapeBits = EscapeFixedBits + 8;

// A block's coefficients are kept by zigzag position, as the codes name them, so the
// code loop needs no second lookup; the passes below find the coefficient of
// frequency (v, h) at PositionOf[4v + h]. Position 0 gathers the level codes that land
// on it, which add product 0 to every sample.
struct FrequencyPositions {
    u8 of[16];
};

constexpr FrequencyPositions InvertZigzag()
{
    FrequencyPositions positions{};
    for (u32 m = 0; m < 16; ++m)
        positions.of[4 * tavi::ScanU[m] + tavi::ScanV[m]] = u8(m);
    return positions;
}

constexpr FrequencyPositions PositionOf = InvertZigzag();

// The bit of `used` that stands for frequency (v, h), and the bits of frequencies h0
// to h1 of row v, or of rows v0 to v1 of column h.
constexpr u32 Bit(u32 v, u32 h) { return 1u << PositionOf.of[4 * v + h]; }
constexpr u32 RowBits(u32 v, u32 h0 = 0, u32 h1 = 3)
{
    u32 bits = 0;
    for (u32 h = h0; h <= h1; ++h)
        bits |= Bit(v, h);
    return bits;
}
constexpr u32 ColumnBits(u32 h, u32 v0 = 0, u32 v1 = 3)
{
    u32 bits = 0;
    for (u32 v = v0; v <= v1; ++v)
        bits |= Bit(v, h);
    return bits;
}
static_assert((RowBits(0) | RowBits(1) | RowBits(2) | RowBits(3)) == 0xFFFF);

struct Coefficients {
    u32 at[16];  // by zigzag position (the SSE2 path: by frequency, see its Stored)
    u32 used;    // bit m: position m holds a coefficient (position 0 never does)
    u32 base;    // the block's starting accumulator

    // The coefficient of vertical frequency v and horizontal frequency h.
    u32& operator()(u32 v, u32 h) { return at[PositionOf.of[4 * v + h]]; }
};

// A block's coefficients are gathered into a 4x4 matrix by frequency (vertical v,
// horizontal h) and the basis is evaluated separably: a pass along each row of
// coefficients, then a pass down each column. Every step is an exact sum of products
// in wrapping 32-bit arithmetic, so the result equals adding each coefficient's whole
// product pattern (the ProductMapMatchesBasis check of tavi-jade-format.h) to the bit.

// The basis constants, held in registers: the handheld multiplies in one instruction
// what a constant multiplier would cost two or three shift-and-add instructions for.
// Measured with the ARM count (short form): Jade 680/4 320x240 level 14 Bayer takes
// 24.27 instructions a pixel with the empty asm below, 25.25 without it. The asm takes
// three plain values: given the struct's members, the compiler built the struct on
// the stack for every block (level 0 planar 31.59 so, 31.29 now; level 14 Bayer 22.68
// and 22.48).
struct Basis {
    u32 k0, k1, k2;
};

inline Basis BasisInRegisters()
{
    u32 k0 = tavi::BasisEven, k1 = tavi::BasisHigh, k2 = tavi::BasisLow;
    asm("" : "+r"(k0), "+r"(k1), "+r"(k2));
    return {k0, k1, k2};
}

// One 4-point inverse transform: y[i] = sum over f of x[f] times basis vector f at i,
// plus `base`. Even frequencies are symmetric and odd ones antisymmetric about the
// middle, so the four outputs share two sums and two differences.
struct Four {
    u32 y0, y1, y2, y3;
};

inline Four Inverse(const Basis& k, u32 base, u32 x0, u32 x1, u32 x2, u32 x3)
{
    const u32 even0 = base + k.k0 * (x0 + x2);
    const u32 even1 = base + k.k0 * (x0 - x2);
    const u32 odd0 = k.k1 * x1 + k.k2 * x3;
    const u32 odd1 = k.k2 * x1 - k.k1 * x3;
    return {even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
}

// A value as a sample: below 0 gives 0 and above 255 gives 255. Only the low byte of
// the result is stored.
inline u32 Clamped(s32 value) { return u32(value) > 255 ? u32(~(value >> 31)) : u32(value); }

// An accumulator's sample.
inline u32 Sample(u32 acc, u32 shift) { return Clamped(s32(acc) >> shift); }

// ---- Where a block's samples go ----
// Each target takes a sample by block row and column (Put), sixteen in block row-major
// order (PutAll) or one for all (Fill). Its Layout, RowFirst and RowSecond say where
// its rows lie, for a path that stores them in its own instructions.
enum class RowLayout {
    Word,          // WordRows: rows a word each, RowFirst the first row, RowSecond the line length
    Bytes,         // BlockRows<1, 0>: rows of four bytes, the first row and the line length
    Green,         // BlockRows<2, 1>: every other byte, odd rows a byte later
    ChromaPlanar,  // ChromaLines<2>: the two lines, pairs 2 bytes apart
    ChromaPacked,  // ChromaLines<6>: pairs 6 bytes apart
    BayerHalf,     // BayerPairHalf: the top line, the bottom one
};

// Sixteen samples in block row-major order, one by one.
template <typename Target>
void PutEach(Target& out, const u8* s)
{
#pragma GCC unroll 16
    for (u32 i = 0; i < 16; ++i)
        out.Put(i / 4, i % 4, s[i]);
}

// Where a luma block goes, or a green block of a Bayer mosaic: four rows, Step bytes
// between samples, odd rows OddRowShift later (1 for the green samples, which sit
// where row plus column is even).
template <s32 Step, s32 OddRowShift>
struct BlockRows {
    u8* row[4];

    BlockRows(u8* p, s32 stride)
        : row{p, p + stride + OddRowShift, p + 2 * stride, p + 3 * stride + OddRowShift}
    {
    }
    static_assert((Step == 1 && OddRowShift == 0) || (Step == 2 && OddRowShift == 1));
    static constexpr RowLayout Layout = Step == 1 ? RowLayout::Bytes : RowLayout::Green;
    u8* RowFirst() const { return row[0]; }
    usize RowSecond() const { return usize(row[1] - row[0] - OddRowShift); }

    void Put(u32 r, u32 col, u32 s) { row[r][Step * col] = u8(s); }
    void PutAll(const u8* s)
    {
        if constexpr (Step == 1) {
            for (u32 r = 0; r < 4; ++r)
                __builtin_memcpy(row[r], s + 4 * r, 4);
        } else {
            PutEach(*this, s);
        }
    }
    void Fill(u8 s)
    {
        if constexpr (Step == 1) {
            // Planar luma rows are four bytes: one word each where they are aligned.
            if (((reinterpret_cast<usize>(row[0]) | usize(row[1] - row[0])) & 3) == 0) {
                using Word = u32 __attribute__((may_alias, aligned(4)));
                const u32 word = s * 0x01010101u;
                for (u8* at : row)
                    *reinterpret_cast<Word*>(at) = word;
                return;
            }
        }
#pragma GCC unroll 16
        for (u32 i = 0; i < 16; ++i)
            Put(i / 4, i % 4, s);
    }
};

// Where a planar luma block goes when its rows are word-aligned (the band's start and
// line length multiples of 4): a row of samples is one word, the row address stepping by
// the line length.
struct WordRows {
    u8* at;
    s32 stride;
    static constexpr RowLayout Layout = RowLayout::Word;
    u8* RowFirst() const { return at; }
    usize RowSecond() const { return usize(stride); }

    using Word = u32 __attribute__((may_alias, aligned(4)));
    void Put(u32 r, u32 col, u32 s) { at[s32(r) * stride + s32(col)] = u8(s); }
    // A clamped sample above 255 is all ones: its low byte alone goes into the word.
    void PutRow(u32 r, u32 s0, u32 s1, u32 s2, u32 s3)
    {
        *reinterpret_cast<Word*>(at + s32(r) * stride) = u8(s0) | u8(s1) << 8 | u8(s2) << 16 | u32(u8(s3)) << 24;
    }
    void PutAll(const u8* s) { PutEach(*this, s); }
    void Fill(u8 s)
    {
        const u32 word = s * 0x01010101u;
        for (u32 r = 0; r < 4; ++r)
            *reinterpret_cast<Word*>(at + s32(r) * stride) = word;
    }
};

// Where a chroma block goes: two lines of eight samples, the first interleaving block
// rows 0 and 1, the second rows 3 and 2. Sample pairs lie PairStep bytes apart (2
// planar; 6 interleaved, where the pairs sit in bytes 4-5 of the 6-byte groups).
template <s32 PairStep>
struct ChromaLines {
    u8* first;
    u8* second;
    static_assert(PairStep == 2 || PairStep == 6);
    static constexpr RowLayout Layout = PairStep == 2 ? RowLayout::ChromaPlanar : RowLayout::ChromaPacked;
    u8* RowFirst() const { return first; }
    usize RowSecond() const { return reinterpret_cast<usize>(second); }

    void Put(u32 r, u32 col, u32 s)
    {
        (r == 0 || r == 1 ? first : second)[PairStep * col + (r == 1 || r == 2)] = u8(s);
    }
    void PutAll(const u8* s)
    {
        if constexpr (PairStep == 2) {
            // Planar lines are eight bytes each: interleave the block rows as a whole.
            using Sixteen = u8 __attribute__((vector_size(16)));
            Sixteen rows;
            __builtin_memcpy(&rows, s, sizeof rows);
            const Sixteen lines = __builtin_shufflevector(rows, rows, 0, 4, 1, 5, 2, 6, 3, 7,  //
                                                          12, 8, 13, 9, 14, 10, 15, 11);
            __builtin_memcpy(first, &lines, 8);
            __builtin_memcpy(second, reinterpret_cast<const u8*>(&lines) + 8, 8);
        } else {
            PutEach(*this, s);
        }
    }
    void Fill(u8 s)
    {
#pragma GCC unroll 16
        for (u32 i = 0; i < 16; ++i)
            Put(i / 4, i % 4, s);
    }
};

// Half of a Bayer pair's area: block rows 0 and 1 on one frame row, rows 2 and 3 two
// frame rows down, every other column.
struct BayerPairHalf {
    u8* top;
    u8* bottom;
    static constexpr RowLayout Layout = RowLayout::BayerHalf;
    u8* RowFirst() const { return top; }
    usize RowSecond() const { return reinterpret_cast<usize>(bottom); }

    void Put(u32 r, u32 col, u32 s) { (r < 2 ? top : bottom)[2 * (4 * (r & 1) + col)] = u8(s); }
    void PutAll(const u8* s) { PutEach(*this, s); }
    void Fill(u8 s)
    {
#pragma GCC unroll 16
        for (u32 i = 0; i < 16; ++i)
            Put(i / 4, i % 4, s);
    }
};

// A target for the decoded blocks past the picture's last whole pair.
struct Nowhere {
    void Put(u32, u32, u32) {}
    void PutAll(const u8*) {}
    void Fill(u8) {}
};

// The block type that the three bits after a block's DC spell: the first bit is its
// bit 2. Both flat-marker bits 0 leave no type; those entries are never read.
constexpr u8 TypeOfHead[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The tables of one pass (0: luma or green, 1: chroma or red and blue) at a quantizer
// level, the blocks' coefficients in `c`. The reader's place in the record is the
// path's to fill (BeginPass).
PassTables TablesFor(const jade_table& t, u32 pass, u32 level, Coefficients& c)
{
    PassTables tables{t, {}, {}};
    PassTables::Blocks& b = tables.blocks;
    b.dcBits = t.dcBits, b.dcMask = t.dcMask;
    b.codes = PackedCodes.word, b.at = c.at, b.one = 1;
    for (u32 head = 0; head < 8; ++head) {
        b.levels[head] = t.levelTable[pass][level][TypeOfHead[head]][0];
        tables.escapes[head] = &t.escapeTable[pass][level][TypeOfHead[head]];
    }
    // Level rows start 4 bytes into the table, which is word-aligned: a type's offset
    // from the first one is a multiple of 128, and a quarter of it that of its escapes.
    b.escapesLessLevels = reinterpret_cast<usize>(t.escapeTable[pass][level][0]) -
                          (reinterpret_cast<usize>(t.levelTable[pass][level][0][0]) >> 2);
    b.signMag = t.signMagTable[0];
    b.dcTable = t.dcTable, b.dcFlatTable = t.dcFlatTable;
    b.product0 = u32(t.mulTable[129][0]);
    return tables;
}

}  // namespace
}  // namespace jade
