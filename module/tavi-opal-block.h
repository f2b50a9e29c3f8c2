// What every path of the Opal block decoder shares: the basis weights, a block's
// samples packed into words and where they go, the code words of the block loop and the
// bit window's form. The paths (tavi-opal-plain.h, tavi-opal-sse2.h, tavi-opal-arm.h)
// supply the window's width, the transforms and the shifts; the band loop in
// tavi-opal.cpp decodes the blocks. Everything here has internal linkage, so that the
// module object carries no COMDAT group.
#pragma once

#include "tavi-opal-format.h"

namespace opal {
namespace {

constexpr u32 Even = 178;  // Basis weights: frequencies 0 and 2 ...
constexpr u32 High = 237;  // ... and 1 and 3
constexpr u32 Low = 98;
static_assert(Basis[0][0] == s32(Even) && Basis[1][0] == s32(High) && Basis[3][0] == s32(Low));

// The final sample of an accumulator: the floor of acc / 2^15, clamped to 0..255.
// Out of range, ~(value >> 31) is 0 below and all ones above, whose low byte is 255.
inline u8 SampleOf(u32 acc)
{
    s32 value = s32(acc) >> AccumulatorShift;
    if (u32(value) > 255)
        value = ~(value >> 31);
    return u8(value);
}

// A block's 16 samples packed into four words, byte b of a word at its address + b.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are packed low byte first");
struct PackedSamples {
    u32 word[4];
};

// Where sample (r, c) lies among the packed words: a luma block keeps a row per word;
// a chroma block's first line (words 0 and 1) interleaves rows 0 and 1, its second
// line (words 2 and 3) rows 3 and 2.
//
// The words go out whole to a word-aligned place: a luma block's a line apart, a chroma
// block's first two at `out` and the next two a line after it. Into a PackedSamples,
// the line is SamplesLine.
using FrameWord = u32 __attribute__((may_alias, aligned(4)));
[[gnu::always_inline]] inline void StoreWord(u8* at, u32 word) { *reinterpret_cast<FrameWord*>(at) = word; }

struct LumaLanes {
    static constexpr u32 Word(s32 r, s32) { return u32(r); }
    static constexpr u32 Shift(s32, s32 c) { return u32(8 * c); }
    static constexpr s32 SamplesLine = 4;
    // The word that row r completes.
    [[gnu::always_inline]] static void StoreRowsDone(u8* out, s32 line, s32 r, const u32* word)
    {
        StoreWord(out + r * line, word[r]);
    }
    [[gnu::always_inline]] static void Store(u8* out, s32 line, const u32* word)
    {
        StoreWord(out, word[0]);
        StoreWord(out + line, word[1]);
        out += 2 * line;
        StoreWord(out, word[2]);
        StoreWord(out + line, word[3]);
    }
};
struct ChromaLanes {
    static constexpr u32 Word(s32 r, s32 c) { return (r < 2 ? 0 : 2) + u32(c >> 1); }
    static constexpr u32 Shift(s32 r, s32 c) { return u32(16 * (c & 1) + (r == 1 || r == 2 ? 8 : 0)); }
    static constexpr s32 SamplesLine = 8;
    // The words that row r completes: rows 1 and 3 complete a line's two.
    [[gnu::always_inline]] static void StoreRowsDone(u8* out, s32 line, s32 r, const u32* word)
    {
        if (r == 1) {
            StoreWord(out, word[0]);
            StoreWord(out + 4, word[1]);
        } else if (r == 3) {
            StoreWord(out + line, word[2]);
            StoreWord(out + line + 4, word[3]);
        }
    }
    [[gnu::always_inline]] static void Store(u8* out, s32 line, const u32* word)
    {
        StoreWord(out, word[0]);
        StoreWord(out + 4, word[1]);
        out += line;
        StoreWord(out, word[2]);
        StoreWord(out + 4, word[3]);
    }
};


// The block's accumulators shifted, clamped and packed.
template <class Lanes>
void PackAccumulators(const u32* acc, PackedSamples& out)
{
    for (u32& value : out.word)
        value = 0;
#pragma GCC unroll 16
    for (s32 i = 0; i < 16; ++i)
        out.word[Lanes::Word(i >> 2, i & 3)] |= u32(SampleOf(acc[i])) << Lanes::Shift(i >> 2, i & 3);
}

// The samples of a block with coefficients, to a word-aligned place `out` (see the
// lanes' Store); each path has a table of them by the block's columns.
using PackBuilder = void (*)(u32* coef, u32 last_extra, u8* out, s32 line);

// The variable-length codes by the next 6 bits of the stream, as the block decoder
// takes them in one load: the length in bits 0-4 (a shift by the whole word shifts by
// its low byte), escape and end of block flagged in bits 5 and 6, the signed level in
// bits 16-27 and the run as a position's byte offset in bits 28-31. Shifted left by 4,
// the word is the level times 2^20 plus bits that a right shift by 15 or more drops.
constexpr u32 LevelShift = 16;
constexpr u32 RunShift = 28;
constexpr u32 EscapeFlag = 1u << 5;
constexpr u32 EndFlag = 1u << 6;

// The block decoder keeps a scan position as the byte offset of its word in the
// coefficient and step arrays: the offset indexes both without a shift.
constexpr u32 PositionBytes = sizeof(u32);
constexpr u32 PositionMask = 15 * PositionBytes;

[[gnu::always_inline]] inline u32& At(u32* words, u32 offset)
{
    return *reinterpret_cast<u32*>(reinterpret_cast<char*>(words) + offset);
}
[[gnu::always_inline]] inline u32 At(const u32* words, u32 offset)
{
    return *reinterpret_cast<const u32*>(reinterpret_cast<const char*>(words) + offset);
}

constexpr u32 EscapeWidthBytes = 16 * sizeof(u32);  // from a step word to its position's escape width

constexpr u32 ColumnBitShift = 20;  // in the scan register
constexpr u32 StepScale = 20;       // see the step words

// What the code loop keeps in registers through a block: the scan and how many codes
// landed on scan position 0, which holds no coefficient (each adds 1 to the block's last
// sample).
//
// The scan register: the position's byte offset in bits 2-5, above it the carries of
// its wraps (fewer than 2^14: a band holds fewer codes), and from bit 20 the horizontal
// frequencies that hold a coefficient, ORed in from each position's step word.
struct CodeCursor {
    u32 scan;
    u32 position_zero;
};

// The step words of a quantiser level and selector, and their escape widths after them.
using LevelSteps = const u32*;

// The window of the band's bits that the band decoder keeps in registers: Bits wide,
// the count of its valid bits kept times 2^CountShift.
template <s32 Shift>
struct CountOf {
    using Type = s32;
};
template <>
struct CountOf<0> {
    using Type = u32;
};

template <typename Bits, s32 Shift>
struct BitWindowOf {
    using WindowBits = Bits;
    static constexpr s32 CodeBits = 17;
    static constexpr s32 HeaderBits = 13;
    static constexpr s32 CountShift = Shift;
    // Counted in the low byte, a level code's whole word is subtracted from the count:
    // the length from the low byte (which holds at least a code's bits, so nothing
    // borrows from above it) and the other fields from the bits above, which nothing
    // reads. Counted in the top byte, a level code's word holds its length in its low
    // byte alone, so one subtraction of the word shifted left by 24 consumes it.
    using Count = typename CountOf<Shift>::Type;
    s32 Held() const
    {
        if constexpr (Shift == 0)
            return s32(count & 255);
        else
            return count >> CountShift;
    }
    bool Has(s32 wanted) const
    {
        if constexpr (Shift == 0)
            return Held() >= wanted;
        else
            return count >= wanted * (1 << CountShift);
    }

    const u8* next;
    // The unread bits, the next one lowest. Above the valid ones lie zeros or the
    // stream's own next bits (the part of a byte that a wide load could not count), so
    // that ORing the same bits in again changes nothing.
    WindowBits bits;
    Count count;  // how many of them are valid (see CountShift)

    bool HasCode() const { return Has(CodeBits); }
    u32 Peek(u32 n) const { return u32(bits) & ((1u << n) - 1); }
    void Drop(u32 n)
    {
        bits >>= n;
        count -= s32(n << CountShift);
    }
    // n more bits; only while they fit.
    void Take(u32 chunk, s32 n = 16)
    {
        bits |= WindowBits(chunk) << Held();
        count += n << CountShift;
    }
};

// Two bytes of the band, read as one halfword from an even address.
using BandHalf = u16 __attribute__((may_alias, aligned(2)));

}  // namespace
}  // namespace opal
