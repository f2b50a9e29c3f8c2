// The Jade and Onyx band decoders as they were before their speed work: a block's
// coefficients are added into sixteen accumulators one whole basis pattern at a time,
// and the reader fetches one byte at a time. They decode with the same camera table,
// built by the module's own set-up, so that every benchmark figure has its baseline in
// the same run and the tests can hold the fast decoders to these byte for byte.
#include "plain_jade.h"

#include "plain_bit_reader.h"
#include "tavi-layout.h"

namespace plain {
namespace {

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

// The AC codes, first bit first, and the lookup by the next six bits of the stream.
enum CodeKind : u8 { LevelCode = 0, EscapeCode = 1, EndOfBlock = 2 };

struct AcCode {
    const char* bits;
    CodeKind kind;
    u8 run;
    u8 levelIndex;  // multipliers +1, +2, +3, +4, -1, -2, -3, -4
};

constexpr AcCode AcCodes[] = {
    {"00", EndOfBlock, 0, 0},  {"100", LevelCode, 1, 0},   {"101", LevelCode, 1, 4},
    {"0100", LevelCode, 1, 1}, {"0101", LevelCode, 1, 5},  {"111", EscapeCode, 0, 0},
    {"01100", LevelCode, 1, 2}, {"01101", LevelCode, 1, 6}, {"11010", LevelCode, 2, 0},
    {"11011", LevelCode, 2, 4}, {"01110", LevelCode, 3, 0}, {"01111", LevelCode, 3, 4},
    {"110000", LevelCode, 1, 3}, {"110001", LevelCode, 1, 7}, {"110010", LevelCode, 2, 1},
    {"110011", LevelCode, 2, 5},
};

// kind, length in bits, run, 16 times the level-code index; escape and end of block
// keep 0 in the last three.
struct CodeEntry {
    u8 kind;
    u8 length;
    u8 run;
    u8 level16;
};

// A code of L bits: its pattern as the reader sees it (first bit as bit 0) and L.
struct CodeBits {
    u32 pattern;
    u32 length;
};

constexpr CodeBits BitsOf(const AcCode& code)
{
    CodeBits bits{0, 0};
    for (; code.bits[bits.length]; ++bits.length)
        bits.pattern |= u32(code.bits[bits.length] - '0') << bits.length;
    return bits;
}

constexpr bool Prefixes(const AcCode& code, u32 index)
{
    const CodeBits bits = BitsOf(code);
    return (index & ((1u << bits.length) - 1)) == bits.pattern;
}

constexpr bool EveryIndexHasOneCode()
{
    for (u32 index = 0; index < 64; ++index) {
        s32 covering = 0;
        for (const AcCode& code : AcCodes)
            covering += Prefixes(code, index) ? 1 : 0;
        if (covering != 1)
            return false;
    }
    return true;
}
static_assert(EveryIndexHasOneCode(), "the codes form a complete prefix code of at most 6 bits");

struct CodeTable {
    CodeEntry entry[64];
};

constexpr CodeTable BuildCodeTable()
{
    CodeTable built{};
    for (u32 index = 0; index < 64; ++index)
        for (const AcCode& code : AcCodes) {
            if (!Prefixes(code, index))
                continue;
            built.entry[index] = code.kind == LevelCode
                                     ? CodeEntry{code.kind, u8(BitsOf(code).length), code.run, u8(16 * code.levelIndex)}
                                     : CodeEntry{code.kind, 0, 0, 0};
        }
    return built;
}

constexpr CodeTable table = BuildCodeTable();

// The decoding state that stays fixed for one pass of one band.
struct PassTables {
    const jade_table& t;
    const u8 (&levels)[8][8][16];
    const jade_escape (&escapes)[8][16];
};

// Escape: 3 code bits, a 4-bit run field, escBits magnitude bits and a sign bit.
constexpr u32 EscapeFixedBits = 3 + 4 + 1;
// At position 0 an escape finds escBits 8, for which no sign-magnitude row exists: it
// takes its 16 bits and adds nothing.
constexpr u32 PositionZeroEscapeBits = EscapeFixedBits + 8;

// Accumulators wrap like the 32-bit registers they stand for, whatever a corrupt band holds.
void AddCoefficient(u32* acc, const s32* row, const u32* productOf)
{
#pragma GCC unroll 16
    for (s32 k = 0; k < 16; ++k)
        acc[k] += u32(row[productOf[k]]);
}

void DecodeBlock(TaviBitReader& in, const PassTables& pass, u32* acc)
{
    const jade_table& t = pass.t;
    in.Fill(16);
    const u32 dc = in.bits & t.dcMask;
    in.Drop(t.dcBits);
    in.Fill(3);
    if (in.Peek(2) == 0) {
        in.Drop(2);
        const u32 flat = u32(t.dcFlatTable[dc]);
        for (s32 k = 0; k < 16; ++k)
            acc[k] = flat;
        return;
    }
    const u32 type = (in.bits & 1) << 2 | (in.bits & 2) | (in.bits >> 2 & 1);
    in.Drop(3);
    const u32 start = u32(t.dcTable[dc]);
    for (s32 k = 0; k < 16; ++k)
        acc[k] = start;

    const u8(&levels)[8][16] = pass.levels[type];
    const jade_escape(&escapes)[16] = pass.escapes[type];
    u32 m = 0;
    for (;;) {
        in.Fill(16);
        const CodeEntry code = table.entry[in.bits & 63];
        u32 row;
        if (code.kind == LevelCode) {
            m = (m + code.run) & 15;
            row = levels[code.level16 >> 4][m];
            in.Drop(code.length);
        } else if (code.kind == EscapeCode) {
            m = (m + 1 + (in.bits >> 3 & 15)) & 15;
            if (m == 0) {
                in.Drop(PositionZeroEscapeBits);
                continue;
            }
            const jade_escape& escape = escapes[m];
            const s32 value = t.signMagTable[escape[escBits]][in.bits >> 7 & 255];
            row = ((u32(value) << escape[escShift]) + 128) & 255;
            in.Drop(escape[escBits] + EscapeFixedBits);
        } else {
            in.Drop(2);
            return;
        }
        AddCoefficient(acc, t.mulTable[row], dwMulIdx[m]);
    }
}

struct Samples {
    u32 shift;
    u8 operator()(u32 acc) const { return ClampSample(s32(acc) >> shift); }
};

// A block's four rows, Step bytes between samples; odd rows start OddRowShift later
// (1 for the green samples of a Bayer mosaic, which sit where row plus column is even).
template <s32 Step, s32 OddRowShift>
void WriteBlockRows(u8* p, s32 stride, const u32* acc, Samples sample)
{
    u8* r0 = p;
    u8* r1 = p + stride + OddRowShift;
    u8* r2 = p + 2 * stride;
    u8* r3 = p + 3 * stride + OddRowShift;
    constexpr s32 a = 0, b = Step, c = 2 * Step, d = 3 * Step;
    r0[a] = sample(acc[0]), r0[b] = sample(acc[1]), r0[c] = sample(acc[2]), r0[d] = sample(acc[3]);
    r1[a] = sample(acc[4]), r1[b] = sample(acc[5]), r1[c] = sample(acc[6]), r1[d] = sample(acc[7]);
    r2[a] = sample(acc[8]), r2[b] = sample(acc[9]), r2[c] = sample(acc[10]), r2[d] = sample(acc[11]);
    r3[a] = sample(acc[12]), r3[b] = sample(acc[13]), r3[c] = sample(acc[14]), r3[d] = sample(acc[15]);
}

// Two lines of eight chroma samples: the first interleaves block rows 0 and 1, the
// second rows 3 and 2. Sample pairs lie PairStep bytes apart (2 planar; 6 interleaved,
// where the pairs sit in bytes 4-5 of the 6-byte groups).
template <s32 PairStep>
void WriteChromaBlock(u8* first, u8* second, const u32* acc, Samples sample)
{
    constexpr s32 a = 0, b = PairStep, c = 2 * PairStep, d = 3 * PairStep;
    first[a] = sample(acc[0]), first[a + 1] = sample(acc[4]);
    first[b] = sample(acc[1]), first[b + 1] = sample(acc[5]);
    first[c] = sample(acc[2]), first[c + 1] = sample(acc[6]);
    first[d] = sample(acc[3]), first[d + 1] = sample(acc[7]);
    second[a] = sample(acc[12]), second[a + 1] = sample(acc[8]);
    second[b] = sample(acc[13]), second[b + 1] = sample(acc[9]);
    second[c] = sample(acc[14]), second[c + 1] = sample(acc[10]);
    second[d] = sample(acc[15]), second[d + 1] = sample(acc[11]);
}

// Starts the reader at the band's byte 1 and takes the quantizer level.
TaviBitReader StartBand(const u8* src, s32 bandlength, u32& level)
{
    TaviBitReader in(src + 1, src + (bandlength > 1 ? bandlength : 1));
    in.Fill(4);
    level = in.Peek(4);
    in.Drop(4);
    return in;
}

PassTables TablesFor(const jade_table& t, u32 pass, u32 level)
{
    return {t, t.levelTable[pass][level], t.escapeTable[pass][level]};
}

// Chroma blocks, and Bayer pass-1 blocks, come in pairs that each cover 16 picture
// columns. A width that is not a multiple of 16 ends with a pair that would reach past
// the picture: it is decoded but not written.
s32 WrittenPairBlocks(s32 width) { return width > 0 ? 2 * (width / 16) : 0; }

template <bool Planar>
void DecodeYuvBand(const jade_table& t, const u8* src, u8* y, u8* u, u8* v, s32 width, s32 viewWidth,
                   s32 bandlength)
{
    u32 level;
    TaviBitReader in = StartBand(src, bandlength, level);
    const Samples sample{t.scaleShift};
    u32 acc[16];

    const s32 line = Planar ? viewWidth : 3 * viewWidth / 2;
    const PassTables luma = TablesFor(t, 0, level);
    u8* out = y;
    for (s32 block = 0; block < width / 4; ++block) {
        DecodeBlock(in, luma, acc);
        WriteBlockRows<1, 0>(out, line, acc, sample);
        out += Planar ? 4 : 6;
    }

    // Interleaved, U sits in band lines 0 and 2 and V in lines 1 and 3.
    const s32 chromaLine = Planar ? viewWidth / 2 : line;
    const s32 secondLine = Planar ? chromaLine : 2 * chromaLine;
    const PassTables chroma = TablesFor(t, 1, level);
    u8* plane[2] = {Planar ? u : y + 4, Planar ? v : y + 4 + chromaLine};
    const s32 written = WrittenPairBlocks(width);
    for (s32 block = 0; block < width / 8; ++block) {
        DecodeBlock(in, chroma, acc);
        if (block >= written)
            break;
        u8*& at = plane[block & 1];
        WriteChromaBlock<Planar ? 2 : 6>(at, at + secondLine, acc, sample);
        at += Planar ? 8 : 24;
    }
}

}  // namespace

void DecompressBandYuv(const jade_table* table, const u8* src, u8* y, u8* u, u8* v, s32 width,
                       s32 view_width, s32 flags, s32 bandlength)
{
    if (flags & TAVI_FLAG_PLANAR)
        DecodeYuvBand<true>(*table, src, y, u, v, width, view_width, bandlength);
    else
        DecodeYuvBand<false>(*table, src, y, nullptr, nullptr, width, view_width, bandlength);
}

void DecompressBandBayer(const jade_table* table, const u8* src, u8* dst, s32 width, s32 view_width,
                         s32 bandlength)
{
    const jade_table& t = *table;
    u32 level;
    TaviBitReader in = StartBand(src, bandlength, level);
    const Samples sample{t.scaleShift};
    const s32 w = view_width;
    u32 acc[16];

    // Pass 0: the green half, where row plus column is even, 8 columns a block.
    const PassTables green = TablesFor(t, 0, level);
    u8* p = dst;
    for (s32 block = 0; block < width / 8; ++block) {
        DecodeBlock(in, green, acc);
        WriteBlockRows<2, 1>(p, w, acc, sample);
        p += 8;
    }

    // Pass 1: the other half, a pair of blocks per 16 columns. The first fills the odd
    // columns of rows 0 and 2, the second the even columns of rows 1 and 3.
    const PassTables other = TablesFor(t, 1, level);
    const s32 written = WrittenPairBlocks(width);
    p = dst;
    for (s32 block = 0; block < width / 8; ++block) {
        DecodeBlock(in, other, acc);
        if (block >= written)
            break;
        const bool second = block & 1;
        u8* top = p + (second ? w : 1);
        u8* bottom = top + 2 * w;
#pragma GCC unroll 8
        for (s32 i = 0; i < 8; ++i) {
            top[2 * i] = sample(acc[i]);
            bottom[2 * i] = sample(acc[8 + i]);
        }
        if (second)
            p += 16;
    }
}

void DecompressFrame(const tavi_coord& image, const tavi_coord& view, const tavi_coord& offset, const u8* src,
                     u8* dst, s32 flags, const jade_table* table, s32 bandlength)
{
    const TaviLayout layout = ChooseLayout(flags, true);
    BandTargets at = FirstBandTargets(layout, view, offset, dst);
    for (s32 line = 0; line < image.y; line += 4) {
        if (layout == TaviLayout::Bayer)
            DecompressBandBayer(table, src, at.y, image.x, view.x, bandlength);
        else
            DecompressBandYuv(table, src, at.y, at.u, at.v, image.x, view.x, flags, bandlength);
        src += bandlength;
        at.Advance();
    }
}

}  // namespace plain
