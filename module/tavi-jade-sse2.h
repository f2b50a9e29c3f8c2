// The desktop's SSE2 path of the Jade and Onyx block decoder: a 64-bit reader, two
// codes a lookup, and both passes of the transform in vector registers. It reads the
// bits as the plain path (tavi-jade-plain.h) does and gives the same samples; the
// per-routine tests hold it to that.
#pragma once

#if !defined(__SSE2__)
#error "tavi-jade-sse2.h is the desktop's SSE2 path: it needs an x86 processor with SSE2"
#endif

#include "tavi-jade-block.h"
#include "tavi-sse2.h"

namespace jade {
namespace {
namespace sse2 {

// The desktop's reader holds up to 64 bits. Refill() makes at least 56 available:
// while eight bytes are left before the band's end it ORs in one unaligned 8-byte load
// above the held bits and steps over the whole bytes that took part; near the end it
// takes single bytes, never reading past `last`, and then zero bits. The bits above the
// held ones are the stream's next bits or zero, so the ORs of a later load agree.
struct BandReader {
    using u64 = unsigned long long;
    // An 8-byte load from any address (as a typedef, which both compilers let lower
    // the alignment).
    typedef u64 Unaligned __attribute__((may_alias, aligned(1)));

    const u8* next;
    const u8* last;      // the band's last byte; for an empty band, the byte before it
    const u8* wideStop;  // eight bytes from `next` lie inside the band while `next` is below it
    u64 bits;
    u32 held;

    BandReader(const u8* first, const u8* stop)
        : next(first), last(stop - 1), wideStop(stop - first >= 8 ? stop - 7 : first), bits(0), held(0)
    {
    }

    void Refill()
    {
        if (next < wideStop) [[likely]] {
            bits |= *reinterpret_cast<const Unaligned*>(next) << held;
            next += (63 - held) >> 3;
            held |= 56;
            return;
        }
        for (; held <= 56 && next <= last; held += 8)
            bits |= u64(*next++) << held;
        if (next > last)
            held |= 56;
    }
    void Drop(u32 count)
    {
        bits >>= count;
        held -= count;
    }
    // Takes up where a copy of this reader stopped.
    void Resume(const BandReader& copy) { *this = copy; }
    // Each block refills as it starts.
    void StartBlocks() {}
};

// The reader stays apart from the pass's record.
inline void BeginPass(PassTables&, const BandReader&) {}
inline void EndPass(BandReader&, const PassTables&) {}

// The desktop's loop takes two level codes a lookup where they follow each other, by
// the next twelve bits, which hold any two level codes (at most six bits each), or a
// level code and the end after it. A word holds the length of all it takes in bits
// 0-5, in bit 6 whether the block ends there, the first run in bits 8-11, both runs in
// bits 12-15, 16 times the first level-code index in bits 16-22 and the second's in
// bits 24-30, in bit 23 whether the first code is a level code (the end alone adds
// nothing) and in bit 31 whether a second level code follows (otherwise the second
// code adds nothing at the first one's position). A word of zero: the first code is an
// escape. With the end in the words, the branch to the escapes is taken for escapes
// alone and a block's last level code and its end often take one lookup. Jade 680/4
// 640x480 level 0 under callgrind: 48.1k mispredicted branches a frame planar and
// 48.5k Bayer with the end told apart after a word of zero, 43.1k and 42.3k so; timed
// in alternating runs, level 8 planar 403 and 400 MP/s then, 431 and 411 now.
struct PairCodeTable {
    u32 word[4096];
};

constexpr u32 PairEnds = 1u << 6;
constexpr u32 EndCodeBits = 2;

constexpr PairCodeTable PairCodes()
{
    PairCodeTable pairs{};
    for (u32 index = 0; index < 4096; ++index) {
        const CodeEntry& first = table.entry[index & 63];
        if (first.kind == CodeEnd) {
            pairs.word[index] = EndCodeBits | PairEnds;
            continue;
        }
        if (first.kind != CodeLevel)
            continue;
        const CodeEntry& second = table.entry[(index >> first.length) & 63];
        const bool two = second.kind == CodeLevel, ends = second.kind == CodeEnd;
        const u32 length = first.length + (two ? second.length : ends ? EndCodeBits : 0);
        pairs.word[index] = length | (ends ? PairEnds : 0) | u32(first.run) << 8 |
                            u32(first.run + (two ? second.run : 0)) << 12 | u32(first.level16) << 16 |
                            1u << 23 | u32(two ? second.level16 : 0) << 24 | u32(two) << 31;
    }
    return pairs;
}

constexpr PairCodeTable PairedCodes = PairCodes();

// Where the coefficient of zigzag position m is kept: column h of frequencies in words
// 4h to 4h+3, so that four vector loads bring in the columns. Position 0 is word 0.
struct StoredPositions {
    u8 at[16];
};

constexpr StoredPositions StorePositions()
{
    StoredPositions stored{};
    for (u32 m = 0; m < 16; ++m)
        stored.at[m] = u8(4 * tavi::ScanV[m] + tavi::ScanU[m]);
    return stored;
}

constexpr StoredPositions Stored = StorePositions();
static_assert(Stored.at[0] == 0);

// The positions that hold coefficients are not kept: the SSE2 pass takes every block
// whole and a block left with no coefficient gives the same samples through it (Jade
// 680/4 640x480 level 0 planar under callgrind: 8.25M instructions a frame with them
// kept, 7.69M without).
[[gnu::always_inline]] inline void DecodeAcCodes(BandReader& in, const PassTables& pass, const u8* levels,
                                                 const jade_escape (&escapes)[16], u32 (&at)[16])
{
    const s8(&signMag)[8][256] = pass.t.signMagTable;
    u32 m = 0;
    for (;;) {
        if (in.held < 16)
            in.Refill();
        const u32 bits = u32(in.bits);
        const u32 pair = PairedCodes.word[bits & 4095];
        if (pair != 0) [[likely]] {
            in.Drop(pair & 63);
            const u32 m1 = (m + (pair >> 8)) & 15;
            const u32 m2 = (m + (pair >> 12)) & 15;
            const u32 first = u32(s32(pair << 8) >> 31);
            at[Stored.at[m1]] += (levels[(pair >> 16 & 127) + m1] - 128u) & first;
            const u32 second = u32(s32(pair) >> 31);
            at[Stored.at[m2]] += (levels[(pair >> 24 & 127) + m2] - 128u) & second;
            m = m2;
            if (pair & PairEnds)
                break;
            continue;
        }
        m = (m + 1 + (bits >> 3 & 15)) & 15;
        if (m == 0) {
            in.Drop(PositionZeroEscapeBits);
            continue;
        }
        const jade_escape& escape = escapes[m];
        const s32 value = signMag[escape[escBits]][bits >> 7 & 255];
        at[Stored.at[m]] += (((u32(value) << escape[escShift]) + 128) & 255) - 128;
        in.Drop(escape[escBits] + EscapeFixedBits);
    }
}

// Decodes one block's DC and AC codes. Returns false for a flat block, whose every
// accumulator is `c.base`; otherwise `c` holds the coefficients in frequency order (see
// Stored) and their start. The coefficients start zero.
[[gnu::always_inline]] inline bool DecodeCoefficients(BandReader& reader, const PassTables& pass,
                                                      Coefficients& c)
{
    const jade_table& t = pass.t;
    BandReader in = reader;
    in.Refill();
    const u32 dc = in.bits & t.dcMask;
    in.Drop(t.dcBits);
    // At least 8 bits are left: enough for the flat marker or the block type.
    const u32 head = in.bits;
    if ((head & 3) == 0) {
        in.Drop(2);
        reader.Resume(in);
        c.base = u32(t.dcFlatTable[dc]);
        return false;
    }
    in.Drop(3);

    const u8* levels = pass.blocks.levels[head & 7];
    asm("" : "+r"(levels));
    in.Refill();
    DecodeAcCodes(in, pass, levels, *pass.escapes[head & 7], c.at);
    reader.Resume(in);
    // mulTable[129][0] is product 0 itself: the codes that landed on position 0 (only
    // after runs that wrap) add their sum times it to every accumulator, wrapping as
    // the table's additions would.
    c.base = u32(t.dcTable[dc]) + c.at[0] * u32(t.mulTable[129][0]);
    c.at[0] = 0;
    return true;
}

// ---- The transform ----
// The pass down all four columns at once, a column in each lane, and the clamp as two
// saturating packs: 32 to 16 bits signed, then 16 to 8 bits unsigned, which limits
// every value to 0-255 as Sample does. The samples go out in block row-major order.
using Lanes = tavi::sse2::WordLanes;
using SignedLanes = s32 __attribute__((vector_size(16)));
using Bytes = char __attribute__((vector_size(16)));

using tavi::sse2::WeightLanes;

// Where a luma block goes on the desktop: four rows of four bytes, a line apart. The
// rows are found from the first one and the line length, which stay in registers
// (four row addresses were kept on the stack and stepped there block by block), and
// each row is a 4-byte store straight from its lane, not a loop over the rows through
// a copy on the stack. Jade 680/4 640x480 level 0 planar under callgrind: 9.21M
// instructions and 61.5k mispredicted branches a frame with BlockRows, 8.70M and 48.0k
// so (the row loop's exit mispredicted in one block of four).
struct LumaRows {
    u8* at;
    s32 stride;

    void Fill(u8 s)
    {
        const u32 word = s * 0x01010101u;
#pragma GCC unroll 4
        for (u32 r = 0; r < 4; ++r)
            __builtin_memcpy(at + s32(r) * stride, &word, 4);
    }
};

inline void PutLanes(LumaRows& out, Bytes samples)
{
    const Lanes rows = Lanes(samples);
#pragma GCC unroll 4
    for (u32 r = 0; r < 4; ++r) {
        const u32 row = rows[r];
        __builtin_memcpy(out.at + s32(r) * out.stride, &row, 4);
    }
}

// Planar chroma: the interleave as one byte unpack of the block rows 0 and 3 against
// rows 1 and 2, placed by two lane shuffles: the byte shuffle of PutAll has no SSE2
// instruction and was built from sixteen byte loads through the stack (Jade 680/4
// 640x480 level 0 planar under callgrind: 8.70M instructions a frame so, 8.38M now).
inline void PutLanes(ChromaLines<2>& out, Bytes samples)
{
    const Lanes rows = Lanes(samples);
    const Bytes rows03 = Bytes(__builtin_shufflevector(rows, rows, 0, 3, 0, 3));
    const Bytes rows12 = Bytes(__builtin_shufflevector(rows, rows, 1, 2, 1, 2));
    using Lines = unsigned long long __attribute__((vector_size(16)));
    const Lines lines = Lines(__builtin_shufflevector(rows03, rows12, 0, 16, 1, 17, 2, 18, 3, 19,  //
                                                        4, 20, 5, 21, 6, 22, 7, 23));
    const unsigned long long firstLine = lines[0], secondLine = lines[1];
    __builtin_memcpy(out.first, &firstLine, 8);
    __builtin_memcpy(out.second, &secondLine, 8);
}

template <typename Target>
[[gnu::always_inline]] inline void WriteColumnsTogether(const WeightLanes& k, u32 base, const Lanes (&t)[4],
                                                        u32 shift, Target& out)
{
    Lanes y[4];
    tavi::sse2::ApplyBasisLanes(k, t, y, Lanes{} + base);
    const s32 by = s32(shift);
    const SignedLanes y0 = SignedLanes(y[0]) >> by, y1 = SignedLanes(y[1]) >> by;
    const SignedLanes y2 = SignedLanes(y[2]) >> by, y3 = SignedLanes(y[3]) >> by;
    const Bytes samples = __builtin_ia32_packuswb128(__builtin_ia32_packssdw128(y0, y1),
                                                     __builtin_ia32_packssdw128(y2, y3));
    if constexpr (requires { PutLanes(out, samples); }) {
        PutLanes(out, samples);
    } else {
        u8 bytes[16];
        __builtin_memcpy(bytes, &samples, sizeof bytes);
        out.PutAll(bytes);
    }
}

// Turns the coefficients (in frequency order) into samples and hands them to the
// target; the coefficients come back zero. Every accumulator starts at `c.base`.
template <typename Target>
[[gnu::always_inline]] inline void WriteSamples(Coefficients& c, u32 shift, Target& out)
{
    const WeightLanes k = tavi::sse2::Weights();
    // Pass along the rows of coefficients, all four rows at once, a row in each lane:
    // the columns of coefficients, as stored, give lane v the horizontal basis sum of
    // row v at block column x in t[x]. Every row takes the whole pass, zero or not:
    // which rows are present varies from block to block, and a branch on it
    // mispredicts often enough to cost more than the multiplies.
    Lanes column[4];
    __builtin_memcpy(column, c.at, sizeof column);
    Lanes t[4];
    tavi::sse2::ApplyBasisLanes(k, column, t);
    // Transposed: rows[v] holds row v's sums at the four block columns.
    Lanes rows[4];
    tavi::sse2::Transpose(t, rows);
    for (u32& coefficient : c.at)
        coefficient = 0;
    WriteColumnsTogether(k, c.base, rows, shift, out);
}

// Every sample of a block alike.
template <typename Target>
[[gnu::always_inline]] inline void FillBlock(Target& out, u32 s)
{
    out.Fill(u8(s));
}

// Decodes one block and writes it through `out`. Inlined: on x86 a block target of more
// than two words goes to an out-of-line call through the stack, built by scalar stores
// and read back by vector loads, which stall.
template <typename Target>
[[gnu::always_inline]] inline void DecodeBlock(BandReader& in, PassTables& pass, Coefficients& c, u32 shift,
                                               Target out)
{
    if (DecodeCoefficients(in, pass, c))
        WriteSamples(c, shift, out);
    else
        FillBlock(out, Sample(c.base, shift));
}

// Where a luma block goes: LumaRows whether the rows are word-aligned or not.
using AlignedLuma = LumaRows;
using Luma = LumaRows;

}  // namespace sse2
}  // namespace
}  // namespace jade
