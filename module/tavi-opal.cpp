// The Opal family: per-camera set-up, the module-wide tables it builds once, and
// the band and frame decoders.
#include "tavi-opal.h"

#include "tavi-layout.h"
#include "tavi-opal-block.h"
#include "tavi-path.h"
#include TAVIX_OPAL_PATH
#include "tavix-kernel.h"

namespace opal {

namespace {

constexpr CodeTable BuildCodeTable()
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

}  // namespace

// The variable-length codes by the next six bits of the stream.
constexpr CodeTable table = BuildCodeTable();

// Away from position 0 an escaped magnitude times its step stays within 255.
constexpr bool EscapesStayInRange()
{
    for (s32 j = 0; j < 8; ++j)
        for (s32 k = 0; k < 4; ++k)
            for (s32 p = 1; p < 16; ++p)
                if (((1u << bitzz[j][k][p]) - 1) * qzz[j][k][p] > 255)
                    return false;
    return true;
}
static_assert(EscapesStayInRange());

constinit s32 value0coef[512] = {};  // [dc]: the rounded, clamped sample of a DC-only block, times 2^15
constinit s32 table_val[9][512] = {};  // [width n][field]: the value of n magnitude bits, then a sign bit
constinit u32 InitDone = 0;  // 1 once the tables above are built, published after them

namespace {

// The DC basis weight product, 178 * 178.
constexpr s32 DcWeightProduct = 178 * 178;

// The path's window, shifts, step words and transforms (tavi-path.h picks the path).
namespace path = TAVIX_PATH;
using path::BitWindow;
using path::ShiftRightByLowByte;
using path::ShiftSignedRightByLowByte;
using path::WindowBits;

void BuildFlatBlockTable()
{
    for (s32 i = 0; i < 512; ++i) {
        s32 rounded = (DcWeightProduct * i + (1 << (AccumulatorShift - 1))) >> AccumulatorShift;
        if (rounded > 255)
            rounded = 255;
        value0coef[i] = rounded << AccumulatorShift;
    }
}

void BuildSignMagnitudeTable()
{
    for (s32 v = 0; v < 512; ++v)
        table_val[0][v] = 0;
    for (s32 n = 1; n <= 8; ++n)
        for (s32 v = 0; v < 512; ++v) {
            const s32 magnitude = v & ((1 << n) - 1);
            table_val[n][v] = (v & (1 << n)) ? -magnitude : magnitude;
        }
}

constexpr u32 CodeWordOf(const CodeEntry& entry)
{
    if (entry.kind == CodeEscape)
        return EscapeFlag;
    if (entry.kind == CodeEnd)
        return EndFlag | 2;
    const s32 level = Multipliers[entry.level_selector >> 5];
    return entry.length | (u32(level) & 0xFFF) << LevelShift | u32(entry.run) * PositionBytes << RunShift;
}

// The decoder's own constant tables, under one base address.
struct DecodingTables {
    u32 code[64];
    u8 column_count[16];
    // By quantiser level and selector: the step words of the 16 scan positions, then
    // their escape widths, so that one pointer reaches both. A step word holds 20 minus
    // the step's log2 in the low byte (a shift by the whole word shifts by its low byte:
    // a value times 2^20 shifted right by it is the value times the step) and the
    // position's horizontal frequency as a bit in bits 28-31; nothing in between, so that
    // the word shifted right by 8 ORs only that bit into the scan register. The SSE2
    // path's word holds above its low byte the byte offset of the position's coefficient
    // in frequency order instead, and nothing else (its StepWord).
    u32 step[8][4][2 * 16];
};

constexpr u32 Log2(u32 step)
{
    u32 bits = 0;
    while (step > 1) {
        step >>= 1;
        ++bits;
    }
    return bits;
}

constexpr DecodingTables BuildDecodingTables()
{
    DecodingTables built{};
    for (s32 i = 0; i < 64; ++i)
        built.code[i] = CodeWordOf(table.entry[i]);
    for (s32 j = 0; j < 8; ++j)
        for (s32 k = 0; k < 4; ++k)
            for (s32 p = 0; p < 16; ++p) {
                built.step[j][k][p] = path::StepWord(u32(p), Log2(qzz[j][k][p]));
                built.step[j][k][16 + p] = bitzz[j][k][p];
            }
    // Columns of coefficients a block's first pass takes, by the set of horizontal
    // frequencies holding one: up to the highest.
    for (u32 columns = 0; columns < 16; ++columns)
        built.column_count[columns] = columns >= 8 ? 4 : columns >= 4 ? 3 : columns >= 2 ? 2 : 1;
    return built;
}

constexpr DecodingTables Decoding = BuildDecodingTables();

// A level code's word shifted left by 4 holds its length and flags in bits 4-10, below
// the smallest shift that dequantises it.
constexpr bool StepShiftsDropTheLength()
{
    for (const auto& level : Decoding.step)
        for (const auto& steps : level)
            for (s32 p = 0; p < 16; ++p)
                if ((steps[p] & 255) < 11)
                    return false;
    return true;
}
static_assert(StepShiftsDropTheLength());

// The band's bits, fetched into a buffer, never at or past `end` (the band's budget and
// look-ahead, or the frame's last byte): zero bits from there on. The handheld's buffer
// is 32 bits wide and takes two bytes at a time; the desktop's is 64 bits wide and
// takes up to seven whole bytes by one unaligned 8-byte load.
//
// The budget: the band ends before the first block or code at which a reader fetching
// one byte at a time, and only while it held fewer than 13 bits before a block header
// or 17 before a code, would have reached the budget's end. That reader's fetching
// depends only on how far the codes reach, so the decoder finds the block or code that
// is the band's last from the bits consumed: the one whose start plus its 13 or 17 bits
// goes beyond 8 * (budget - 2) bits after byte 0. A last block header or code completes
// its block only when it is an end of block; the band ends after that block.
//
// Most of a band is far from both ends: while `next` is at most `fast_end`, two more
// bytes lie before `end`, and no unit can be the last, since none reaches past the bits
// fetched. There a refill takes its bytes unchecked and a code tests only its bits.
//
// The window is the part that moves, kept in registers by the band decoder; BandBits
// holds the band's limits.

struct BandBits {
    static constexpr s32 BudgetLookAhead = 2;
    static constexpr s32 Unreachable = 1 << 30;

    const u8* fast_end;
    // The last `next` from which a fast refill keeps it within fast_end (and, on the
    // desktop, reads its eight bytes before `end`).
    const u8* refill_end;
    const u8* end;
    const u8* first;
    s32 zeros;  // zero bits supplied past end
    s32 limit;  // 8 * (budget - 2), or Unreachable when end stops short of the budget

    BandBits(const u8* band, s32 budget, s32 readable)
        : fast_end(band), refill_end(band), end(band + Smaller(budget + BudgetLookAhead, readable)), first(band + 1),
          zeros(0), limit(8 * (budget - 2))
    {
        // A reader that stops short of the budget's end never reaches it: no unit is last.
        if (end < band + budget)
            limit = Unreachable;
        // Offsets from the band's byte 0. Left at band, a zone is empty: `next` starts
        // at band + 1.
        const s32 fast = Smaller(budget - 1, readable - 2);
        if (fast > 0)
            fast_end = band + fast;
        if (fast > RefillReach)
            refill_end = band + fast - RefillReach;
    }
    static constexpr s32 RefillReach = path::RefillReach;
    static constexpr s32 Smaller(s32 a, s32 b) { return a < b ? a : b; }

    bool NearAnEnd(const BitWindow& w) const { return w.next > fast_end; }
    // Whether two bytes may be taken unchecked. Read where it is needed, every time: the
    // register it would hold serves the code loop better.
    bool MayRefillFast(const BitWindow& w) const { return w.next <= __atomic_load_n(&refill_end, __ATOMIC_RELAXED); }

    [[gnu::always_inline]] inline void RefillFast(BitWindow& w) const { path::RefillFast(w); }

    // Makes `next` even for the halfword reads, taking one byte when it is odd. Which
    // bytes a refill takes changes nothing but where `next` stands: the band's last
    // unit follows from the bits consumed.
    void AlignWindow(BitWindow& w)
    {
        if ((reinterpret_cast<usize>(w.next) & 1) == 0)
            return;
        if (w.next < end) {
            w.Take(*w.next++, 8);
        } else {
            zeros += 8;
            w.Take(0, 8);
        }
    }

    // More bytes: two at a time, bounded, near the end.
    void Refill(BitWindow& w)
    {
        if (path::RefillsFast(*this, w)) {
            RefillFast(w);
            return;
        }
        u32 chunk = 0;
        for (s32 byte = 0; byte < 2; ++byte) {
            if (w.next < end)
                chunk |= u32(*w.next++) << (8 * byte);
            else
                zeros += 8;
        }
        w.Take(chunk);
    }
    void Fill(BitWindow& w, s32 wanted)
    {
        while (!w.Has(wanted))
            Refill(w);
    }
    // Whether a unit of `wanted` bits, with the window as it stands before it, is the
    // band's last; asked only near an end.
    bool Last(const BitWindow& w, s32 wanted) const
    {
        return s32(8 * (w.next - first)) + zeros - w.Held() + wanted > limit;
    }
};

// What decoding a block's codes found: the band's end, a flat block (its DC value),
// or coefficients gathered in coef (the columns they need, and how many codes landed on
// scan position 0); and whether the band ends after this block.
struct BlockCodes {
    static constexpr u32 BandEnds = 0;
    static constexpr u32 Flat = 1u << 31;
    static constexpr u32 LastOfBand = 1u << 30;
    static constexpr u32 Coefficients = 1u << 2;
    static constexpr u32 PositionZeroShift = 3;

    u32 outcome;

    bool EndsBand() const { return outcome == BandEnds; }
    bool IsLast() const { return outcome & LastOfBand; }
    bool IsFlat() const { return outcome & Flat; }
    u32 FlatDc() const { return outcome & 511; }
    u32 ColumnCount() const { return (outcome & 3) + 1; }
    u32 PositionZeroCodes() const { return (outcome & ~(Flat | LastOfBand)) >> PositionZeroShift; }
};

// A level or an escaped magnitude times 2^20, times the position's step.
[[gnu::always_inline]] inline u32 Dequantised(u32 scaled, u32 step) { return ShiftSignedRightByLowByte(scaled, step); }

// Reads one code and places its coefficient; false once it was the end of block.
[[gnu::always_inline]] inline bool DecodeCode(BitWindow& w, CodeCursor& c, const u32* codes, LevelSteps steps, u32* coef)
{
    const u32 code = codes[u32(w.bits) & 63];
    u32 position;
    u32 step;
    u32 value;
    if ((code & (EscapeFlag | EndFlag)) == 0) {
        c.scan += code >> RunShift;
        position = c.scan & PositionMask;
        // A level code's word has its length alone in the low byte.
        w.bits = ShiftRightByLowByte(w.bits, code);
        w.count -= s32(code << BitWindow::CountShift);
        if (position == 0) {  // no coefficient lives there
            ++c.position_zero;
            return true;
        }
        step = At(steps, position);
        // Steps are powers of two: the dequantised level is the multiplier shifted.
        value = Dequantised(code << 4, step);
    } else if (code & EscapeFlag) {
        c.scan += PositionBytes + (u32(w.bits >> 1) & PositionMask);
        position = c.scan & PositionMask;
        const u32 width = At(steps, position + EscapeWidthBytes);
        const u32 field = u32(w.bits >> 7) & 511;
        w.Drop(width + EscapeFixedBits);
        // Position 0 has no row of magnitudes: it consumes its bits and adds nothing.
        if (position == 0) {
            ++c.position_zero;
            return true;
        }
        step = At(steps, position);
        value = Dequantised(u32(table_val[width][field]) << StepScale, step);
    } else {
        w.Drop(2);
        return false;
    }
    path::AddCoefficient(c, coef, position, step, value);
    return true;
}

// Sums up what the block's codes found.
[[gnu::always_inline]] inline BlockCodes FinishCodes(const CodeCursor& c, u32 last)
{
    const u32 columns = path::ColumnsOf(Decoding, c);
    return BlockCodes{BlockCodes::Coefficients | last | (columns - 1u) | c.position_zero << BlockCodes::PositionZeroShift};
}

[[gnu::always_inline]] inline BlockCodes DecodeCodes(BandBits& in, BitWindow& w, LevelSteps steps, u32 scan,
                                                     u32* coef)
{
    CodeCursor c{scan, 0};
    // The code table's own address in a register: left to itself, the compiler reads it
    // from a constant each code or reaches it from another table's base with an extra
    // add. Measured with the ARM count, Opal 352x288 level 1 planar: 28.18 instructions
    // a pixel with the empty asm, 28.61 without it.
    const u32* codes = Decoding.code;
    asm("" : "+r"(codes));

    // Far from the band's ends: a code only checks that its bits are in hand. A refill
    // there keeps `next` within fast_end; a block that starts beyond it goes to the
    // careful loop at once.
    if (!in.NearAnEnd(w)) {
        for (;;) {
            if (!w.HasCode()) {
                if (!in.MayRefillFast(w))
                    break;
                in.RefillFast(w);
                continue;  // a buffer that was empty takes two
            }
            if (!DecodeCode(w, c, codes, steps, coef))
                return FinishCodes(c, 0);
        }
    }
    // Near an end, every code asks whether it is the band's last.
    for (;;) {
        in.Fill(w, BitWindow::CodeBits);
        if (in.NearAnEnd(w) && in.Last(w, BitWindow::CodeBits)) {
            if ((w.bits & 3) != 0)
                return {BlockCodes::BandEnds};
            w.Drop(2);
            return FinishCodes(c, BlockCodes::LastOfBand);
        }
        if (!DecodeCode(w, c, codes, steps, coef))
            return FinishCodes(c, 0);
    }
}

// Decodes the next block's codes; coef is the band's coefficient scratch, all zero
// between blocks. level_steps: the quantiser level's step words, by selector.
// mid_grey_dc: the DC value that starts the scan one before position 0 (none above 511).
using StepsBySelector = const u32 (*)[2 * 16];
[[gnu::always_inline]] inline BlockCodes DecodeBlockFrom(BandBits& in, BitWindow& w, StepsBySelector level_steps,
                                                         u32 mid_grey_dc, u32* coef)
{
    path::StartBlock(in, w);
    const bool last = in.NearAnEnd(w) && in.Last(w, BitWindow::HeaderBits);
    const u32 selector = w.Peek(2);
    const u32 dc = u32(w.bits >> 2) & 511;
    w.Drop(11);
    if (w.Peek(2) == 0) {  // end of block at once: a flat block, rounded
        w.Drop(2);
        return {BlockCodes::Flat | (last ? BlockCodes::LastOfBand : 0) | dc};
    }
    if (last)
        return {BlockCodes::BandEnds};
    // valuesDC[dc] is the DC weight product times dc: dc is the coefficient at (0, 0).
    coef[0] = dc;
    // Mid-grey DC starts the scan one before position 0, at 15 modulo 16. The DC is in
    // the first column.
    const u32 start = dc == mid_grey_dc ? 15 * PositionBytes : 0;
    const u32 scan = start | 1u << ColumnBitShift;
    return DecodeCodes(in, w, level_steps[selector], scan, coef);
}

// The accumulators of a block, for the blocks whose samples need more than a pass.
void Accumulators(BlockCodes codes, u32* coef, u32* acc)
{
    if (codes.IsFlat()) {
        const u32 flat = u32(value0coef[codes.FlatDc()]);
#pragma GCC unroll 16
        for (s32 i = 0; i < 16; ++i)
            acc[i] = flat;
        return;
    }
    path::Accumulate(codes.ColumnCount(), coef, codes.PositionZeroCodes(), acc);
}

// A flat block's packed word by its DC value: value0coef's sample in all four bytes, so
// that a flat block takes one table read.
struct FlatFillTable {
    u32 word[512];
};
constexpr FlatFillTable BuildFlatFill()
{
    FlatFillTable built{};
    for (s32 i = 0; i < 512; ++i) {
        const s32 rounded = (DcWeightProduct * i + (1 << (AccumulatorShift - 1))) >> AccumulatorShift;
        built.word[i] = u32(rounded > 255 ? 255 : rounded) * 0x01010101u;
    }
    return built;
}
constexpr FlatFillTable FlatFill = BuildFlatFill();

[[gnu::always_inline]] inline PackedSamples FlatSamples(BlockCodes codes)
{
    const u32 fill = FlatFill.word[codes.FlatDc()];
    return PackedSamples{{fill, fill, fill, fill}};
}

// A block's samples, packed; flat blocks need no transform and no clamp.
template <class Lanes>
[[gnu::always_inline]] inline void PackBlock(BlockCodes codes, u32* coef, u8* out, s32 line)
{
    if (codes.IsFlat()) {
        Lanes::Store(out, line, FlatSamples(codes).word);
        return;
    }
    path::PackCoefficients<Lanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), out, line);
}

[[gnu::always_inline]] inline u8* BytesOf(PackedSamples& samples) { return reinterpret_cast<u8*>(samples.word); }

// The band's last V block: a dark flat top half stands for a block the camera did not
// send, so the block remembered for this band takes its place; any other is remembered.
void RepairOrRemember(u32* acc, s32* saved)
{
    bool missing = s32(acc[0]) < DarkBlockLimit;
    for (s32 i = 1; i < 8; ++i)
        missing = missing && acc[i] == acc[0];
    for (s32 i = 0; i < 16; ++i) {
        if (missing)
            acc[i] = u32(saved[i]);
        else
            saved[i] = s32(acc[i]);
    }
}

// Whole words go out where the destination allows it (StoreWord: the frame's bytes may
// be read and written through them).
bool WordAligned(const u8* at, s32 stride) { return ((reinterpret_cast<usize>(at) | usize(stride)) & 3) == 0; }

// The four bytes of a packed word in two pairs PairStep bytes apart: 2 puts them at 0,
// 1, 2, 3; 6 at 0, 1, 6, 7.
template <s32 PairStep>
void StoreBytes(u8* at, u32 word)
{
    at[0] = u8(word);
    at[1] = u8(word >> 8);
    at[PairStep] = u8(word >> 16);
    at[PairStep + 1] = u8(word >> 24);
}

[[gnu::always_inline]] inline void StoreLuma(u8* out, s32 stride, const PackedSamples& samples, bool aligned)
{
#pragma GCC unroll 4
    for (s32 r = 0; r < 4; ++r) {
        if (aligned)
            StoreWord(out + r * stride, samples.word[r]);
        else
            StoreBytes<2>(out + r * stride, samples.word[r]);
    }
}

// A chroma block is two lines of 8 samples, sample pairs PairStep bytes apart.
template <s32 PairStep>
[[gnu::always_inline]] inline void StoreChroma(u8* first, u8* second, const PackedSamples& samples, bool aligned)
{
    if (PairStep == 2 && aligned) {
        StoreWord(first, samples.word[0]);
        StoreWord(first + 4, samples.word[1]);
        StoreWord(second, samples.word[2]);
        StoreWord(second + 4, samples.word[3]);
        return;
    }
    StoreBytes<PairStep>(first, samples.word[0]);
    StoreBytes<PairStep>(first + 2 * PairStep, samples.word[1]);
    StoreBytes<PairStep>(second, samples.word[2]);
    StoreBytes<PairStep>(second + 2 * PairStep, samples.word[3]);
}

template <bool Planar>
void DecodeBand(CameraTable* table, const u8* src, s32 readable, u8* y, u8* u, u8* v, s32 view_width, s32 band)
{
    const s32 camera_param = table->camera_param;
    BandBits in(src, BudgetFor(camera_param), readable);
    BitWindow w{src + 1, 0, 0};
    in.AlignWindow(w);
    in.Fill(w, 3);
    const u32 luma_level = w.Peek(3);
    w.Drop(3);
    const u32 mid_grey_dc = camera_param <= MaxPositionParam ? 256 : 512;
    const StepsBySelector luma_steps = Decoding.step[luma_level];
    u32 acc[16];
    u32 coef[16];
    // Stored one by one: the module links no memset.
#pragma GCC unroll 16
    for (u32& value : coef)
        value = 0;
    PackedSamples samples;

    // Interleaved lines carry 4 luma and 2 chroma bytes per 4 samples.
    const s32 line = Planar ? view_width : 3 * view_width / 2;
    const bool luma_aligned = Planar && WordAligned(y, line);
    // The common block, tested first, with one flag for both conditions. Measured with
    // the ARM count, Opal 352x288 level 1 planar: 23.14 instructions a pixel with it,
    // 23.43 without.
    const bool plain_luma = luma_aligned && camera_param != DoubledLumaParam;
    u8* luma = y;
    u8* const luma_end = y + LumaBlocks * (Planar ? 4 : 6);
    while (luma != luma_end) {
        // One pointer, the rows at strides from it: left to itself, the compiler keeps a
        // pointer per row and spills three of them. Measured with the ARM count, Opal
        // 352x288 level 4 planar: 20.51 instructions a pixel with the empty asm, 20.80
        // without it.
        asm("" : "+r"(luma));
        const BlockCodes codes = DecodeBlockFrom(in, w, luma_steps, mid_grey_dc, coef);
        if (codes.EndsBand())
            return;
        if (plain_luma && !codes.IsFlat()) {
            path::PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), luma, line);
        } else if (camera_param == DoubledLumaParam) {
            Accumulators(codes, coef, acc);
            for (u32& value : acc)
                value <<= 1;
            PackAccumulators<LumaLanes>(acc, samples);
            StoreLuma(luma, line, samples, luma_aligned);
        } else if (codes.IsFlat()) {
            // Straight from the table into the frame.
            StoreLuma(luma, line, FlatSamples(codes), luma_aligned);
        } else if (luma_aligned) {
            path::PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), luma, line);
        } else {
            path::PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), BytesOf(samples),
                                        LumaLanes::SamplesLine);
            StoreLuma(luma, line, samples, false);
        }
        if (codes.IsLast())
            return;
        luma += Planar ? 4 : 6;
    }

    const StepsBySelector chroma_steps = Decoding.step[ChromaLevel[luma_level]];
    const s32 chroma_line = Planar ? view_width / 2 : line;
    // Interleaved, U sits in band lines 0 and 2 and V in lines 1 and 3.
    const s32 second_line = Planar ? chroma_line : 2 * chroma_line;
    // The next block's place, and the other plane's: U and V blocks alternate.
    u8* out = Planar ? u : y + 4;
    u8* other = Planar ? v : y + 4 + chroma_line;
    const bool chroma_aligned = Planar && WordAligned(u, chroma_line) && WordAligned(v, 0);
    for (s32 block = 0; block < ChromaBlocks; ++block) {
        const BlockCodes codes = DecodeBlockFrom(in, w, chroma_steps, mid_grey_dc, coef);
        if (codes.EndsBand())
            return;
        if (block == ChromaBlocks - 1 && camera_param <= MaxPositionParam) {
            Accumulators(codes, coef, acc);
            RepairOrRemember(acc, table->saved_blocks[band]);
            PackAccumulators<ChromaLanes>(acc, samples);
            StoreChroma<Planar ? 2 : 6>(out, out + second_line, samples, chroma_aligned);
        } else if (chroma_aligned) {
            PackBlock<ChromaLanes>(codes, coef, out, second_line);
        } else {
            PackBlock<ChromaLanes>(codes, coef, BytesOf(samples), ChromaLanes::SamplesLine);
            StoreChroma<Planar ? 2 : 6>(out, out + second_line, samples, false);
        }
        if (codes.IsLast())
            return;
        u8* const done = out;
        out = other;
        other = done + (Planar ? 8 : 24);
    }
}

}  // namespace

void DecompressBand(CameraTable* table, const u8* src, u8* y, u8* u, u8* v, s32, s32 view_width,
                    s32 flags, s32 band, s32 readable)
{
    if (flags & TAVI_FLAG_PLANAR)
        DecodeBand<true>(table, src, readable, y, u, v, view_width, band);
    else
        DecodeBand<false>(table, src, readable, y, u, v, view_width, band);
}

}  // namespace opal

extern "C" void tavix_decompress_Opal(const tavi_coord* image, const tavi_coord* view,
                                      const tavi_coord* offset, const u8* src, u8* dst, s32 flags,
                                      void* camera_table, s32 bandlength)
{
    if (!dst || !src || !camera_table)
        return;
    BandTargets at = FirstBandTargets(ChooseLayout(flags, false), *view, *offset, dst);
    // Only 72 bands have a saved_blocks slot: a taller picture stops after 288 lines.
    const s32 bands = image->y <= 0 ? 0 : (image->y + 3) / 4 < opal::SavedBlockSlots ? (image->y + 3) / 4
                                                                                   : opal::SavedBlockSlots;
    for (s32 band = 0; band < bands; ++band) {
        // A band's look-ahead may reach into the next band, never past the frame.
        const long long left = static_cast<long long>(bands - band) * bandlength;
        const s32 readable = left < opal::LongBudget + 2 ? s32(left) : opal::LongBudget + 2;
        opal::DecompressBand(static_cast<opal::CameraTable*>(camera_table), src, at.y, at.u, at.v,
                             image->x, view->x, flags, band, readable);
        src += bandlength;
        at.Advance();
    }
}

extern "C" void tavix_init_decompress_Opal(s32, s32 camera_param, const u8*, void* camera_table)
{
    using namespace opal;
    if (!camera_table)
        return;
    auto* table = static_cast<CameraTable*>(camera_table);
    table->camera_param = camera_param;
    for (auto& slot : table->saved_blocks)
        for (s32& value : slot)
            value = MidGrey;

    // Two cameras starting at once may both build the tables: each build writes the same
    // values, and InitDone is set only after all of them, so an init that finds it set
    // returns with the tables complete. No lock is needed.
    if (kernel_load_acquire(&InitDone))
        return;
    BuildFlatBlockTable();
    BuildSignMagnitudeTable();
    kernel_store_release(&InitDone, 1);
}

extern "C" void tavix_exit_decompress_Opal() {}
