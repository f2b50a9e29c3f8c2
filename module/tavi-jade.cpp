// The Jade and Onyx families: the per-camera decoding table, the YUV and Bayer band
// decoders and the frame operations that the records of both families hand the host.
#include "tavi-jade.h"

#include "tavi-coefficients.h"
#include "tavi-jade-format.h"
#include "tavi-jade-rom.h"
#include "tavi-layout.h"
#include "tavi-simd.h"

namespace {

using jade_format::CodeEntry;
using jade_format::CodeTable;
using jade_format::Products;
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

[[maybe_unused]] constexpr u32 FirstNonLevelWord = 1u << 24;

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

// What the mode byte selects, by family.
struct ModeByteFields {
    u8 dcBits;
    u32 compressionIndex;
};

// Jade: dcBits from bits 1-2, the compression index from bits 3-7. A byte of 128 or
// more would name a slice the ROM does not have; it gets the coarsest one.
ModeByteFields JadeModeFields(u8 mode)
{
    const u32 dcField = mode & 6;
    const u32 index = mode >> 3;
    return {u8(dcField == 2 ? 7 : dcField == 4 ? 8 : 6),
            index < JadeCompressionIndexes ? index : JadeCompressionIndexes - 1};
}

// Onyx: dcBits from bits 3-4, the compression index from bits 5-7.
ModeByteFields OnyxModeFields(u8 mode)
{
    const u32 dcField = mode & 24;
    return {u8(dcField == 8 ? 7 : dcField == 16 ? 8 : 6), u32(mode >> 5)};
}

void BuildHeaderAndDcTables(jade_table& t, u8 dcBits)
{
    t.dcBits = dcBits;
    t.padBits = u8(8 - dcBits);
    t.scaleShift = u8(15 - t.padBits);
    t.dcMask = u8(255 >> t.padBits);
    for (s32 i = 0; i < 256; ++i) {
        t.dcTable[i] = tavi::DcScale * i;
        s32 nearest = (tavi::DcScale * i + 16384) >> 15;
        if (nearest > 255)
            nearest = 255;
        t.dcFlatTable[i] = nearest << (t.padBits + t.scaleShift);
    }
}

void BuildProductAndSignTables(jade_table& t)
{
    for (s32 i = 0; i < 256; ++i)
        for (s32 n = 0; n < 12; ++n)
            t.mulTable[i][n] = (i - 128) * Products[n];
    for (s32 width = 0; width < 8; ++width)
        for (s32 x = 0; x < 256; ++x) {
            const s32 magnitude = x & ((1 << width) - 1);
            t.signMagTable[width][x] = s8((x >> width) & 1 ? -magnitude : magnitude);
        }
}

// The shift of zigzag position l in a ROM word: one 3-bit digit per group of positions.
constexpr u8 DigitOfPosition[16] = {0, 5, 5, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 1, 1, 0};

void BuildLevelTables(jade_table& t, const u32 (&slice)[2][16][8])
{
    for (s32 p = 0; p < 2; ++p)
        for (s32 q = 0; q < 16; ++q)
            for (s32 k = 0; k < 8; ++k) {
                const u32 word = slice[p][q][k];
                for (s32 l = 0; l < 16; ++l) {
                    const u32 g = l == 0 ? 1 : (word >> (3 * DigitOfPosition[l])) & 7;
                    t.escapeTable[p][q][k][l][escBits] = u8(l == 0 ? 8 : k - s32(g));
                    t.escapeTable[p][q][k][l][escShift] = u8(g);
                    for (s32 v = 0; v < 8; ++v)
                        t.levelTable[p][q][k][v][l] = u8(u32(tavi::Multipliers[v]) * (1u << g) + 128);
                }
            }
}

// ---- Band decoding ----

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

// Read by the plain path alone: the desktop's SSE2 pass holds the constants in vectors.
[[maybe_unused]] inline Basis BasisInRegisters()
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

[[maybe_unused]] inline Four Inverse(const Basis& k, u32 base, u32 x0, u32 x1, u32 x2, u32 x3)
{
    const u32 even0 = base + k.k0 * (x0 + x2);
    const u32 even1 = base + k.k0 * (x0 - x2);
    const u32 odd0 = k.k1 * x1 + k.k2 * x3;
    const u32 odd1 = k.k2 * x1 - k.k1 * x3;
    return {even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
}

// The band's bit stream, first bit in bit 0 of its first byte: a little-endian
// halfword load brings in two bytes in stream order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

#if defined(__arm__)
// Refill() makes at least 16 bits available. The reader fetches aligned halfwords
// while two bytes are left before the end, then the last byte, then zero bits; it
// never reads past `last`, so a corrupt or truncated band cannot make it read outside
// its bytes. Bits above the held ones are always zero. `next` never passes the end,
// so one comparison with `last` tells whether two bytes are left.
// The count is kept as `spare`, the held bits less 16, in the top byte: a drop then
// sets the sign that the next refill tests, and the block decoder's instructions
// subtract a code's length shifted up from its table word with no conversion.
struct BandReader {
    const u8* next;
    const u8* last;  // the band's last byte; for an empty band, the byte before it
    u32 bits;
    s32 spare;  // (held bits - 16) << 24

    static constexpr s32 One = 1 << 24;  // one bit in `spare`

    BandReader(const u8* first, const u8* stop) : next(first), last(stop - 1), bits(0), spare(-16 * One)
    {
        if ((reinterpret_cast<usize>(first) & 1) && first < stop) {
            bits = *next++;
            spare = (8 - 16) * One;
        }
    }

    void Refill()
    {
        if (spare >= 0)
            return;
        const u32 held = u32((spare >> 24) + 16);
        if (next < last) {
            u16 pair;
            __builtin_memcpy(&pair, __builtin_assume_aligned(next, 2), 2);
            bits |= u32(pair) << held;
            next += 2;
        } else if (next == last) {
            bits |= u32(*next++) << held;
        }
        spare += 16 * One;
    }
    void Drop(u32 count)
    {
        bits >>= count;
        spare -= s32(count) * One;
    }
};
#else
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
};
#endif

// The decoding state that stays fixed for one pass of one band. A block's level and
// escape rows are found by the three bits that follow its DC, as they stand in the
// stream, rather than by the block type that they spell in reverse order.
struct PassTables {
    const jade_table& t;
    const jade_escape (*escapes[8])[16];  // escapeTable[p][q][type]
    // What a block's decoding reads; the handheld's block decoder finds each member by
    // its offset from `levels`.
    struct Blocks {
#if defined(__arm__)
        // The handheld's block decoder takes these nine words with one load multiple
        // below `levels` and stores the reader's three back with one store multiple:
        // what the code loop keeps in registers, and the reader for the pass.
        u32 dcBits;
        u32 dcMask;
        const u8* last;  // the band's last byte
        const u32* codes;
        u32* at;  // the coefficients
        u32 one;
        u32 bits;
        s32 spare;
        const u8* next;
#endif
        const u8* levels[8];      // levelTable[p][q][type]
        usize escapesLessLevels;  // a type's escape rows less a quarter of its level rows' address
        const s8* signMag;        // signMagTable
        const s32* dcTable;
        const s32* dcFlatTable;
        u32 product0;  // mulTable[129][0], product 0 itself
    } blocks;
};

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
// Read only by the desktop's SSE2 section.
[[maybe_unused]] constexpr u32 ColumnBits(u32 h, u32 v0 = 0, u32 v1 = 3)
{
    u32 bits = 0;
    for (u32 v = v0; v <= v1; ++v)
        bits |= Bit(v, h);
    return bits;
}
static_assert((RowBits(0) | RowBits(1) | RowBits(2) | RowBits(3)) == 0xFFFF);

struct Coefficients {
    u32 at[16];  // by zigzag position
    u32 used;    // bit m: position m holds a coefficient (position 0 never does)
    u32 base;    // the block's starting accumulator

    // The coefficient of vertical frequency v and horizontal frequency h.
    u32& operator()(u32 v, u32 h) { return at[PositionOf.of[4 * v + h]]; }
};

#if defined(__arm__)
// Fewer than 16 bits held: an aligned halfword while two bytes are left, then the
// last byte, then nothing. The code loop and the block's end each take it in line.
#define JADE_REFILL_HALFWORD                                  \
    "   add     %[spare], %[spare], #0x10000000\n"            \
    "   mov     %[t2], %[spare], lsr #24\n"                   \
    "   cmp     %[next], %[last]\n"                           \
    "   ldrcch  %[t1], [%[next]], #2\n"                       \
    "   ldreqb  %[t1], [%[next]], #1\n"                       \
    "   orrls   %[bits], %[bits], %[t1], lsl %[t2]\n"

// The handheld decodes a block's DC, flat marker or type, AC codes and end code in its
// own instructions, the reader's state in registers throughout; a block leaves at
// least 16 bits held, as the code loop needs them, so its DC and head need no refill.
// The state lives in the pass's tables, below `levels`: one load multiple brings in
// the reader, the DC fields and the loop's constants, one store multiple puts the
// reader back, and the block's positions and start come out in registers.
// Measured with the ARM count: Jade 680/4 320x240 level 0 planar took 29.65
// instructions a pixel with the head and end compiled (which stored and reloaded the
// reader, converted its count and refilled it twice), 28.76 with them here, 28.20
// with the load multiple of the reader and constants, 27.64 with the DC fields in it
// and the positions and start out of memory; level 0 Bayer 26.48, 25.81, 25.47 and
// 24.95.
// In the code loop a register shift takes the low byte of its count, so the code's
// word shifts the stream by its length with no mask, and the count of held bits lives
// in the top byte of `spare`, where subtracting the length sets the sign that asks for
// a refill. A level code takes 16 instructions here, 21 as compiled from the portable
// loop (Jade 680/4 320x240 level 0 planar 34.26 instructions a pixel with it, 34.95
// without; level 14 Bayer 23.80 and 24.38, and 23.22 since `one` holds the 1 that
// marks a position; 21.58 and 21.52 since an escape masks its run field in place,
// 21.32 since it adds its shifted value in one instruction).
// While the codes run, the block's DC waits in the top byte of `used`. Returns the
// coefficients' positions (position 0 never), or 0 for a block without AC codes,
// and sets `base`, every accumulator's start.
using Blocks = PassTables::Blocks;
static_assert(__builtin_offsetof(Blocks, levels) - __builtin_offsetof(Blocks, dcBits) == 9 * 4 &&
              __builtin_offsetof(Blocks, next) - __builtin_offsetof(Blocks, dcBits) == 8 * 4);

// A member's offset from `levels`, where the block decoder's pointer points.
constexpr u32 Beyond(usize offset) { return u32(offset - __builtin_offsetof(Blocks, levels)); }

__attribute__((always_inline)) inline u32 DecodeCodes(const PassTables& pass, u32& base)
{
    using B = Blocks;
    // Every register has its part, so that one load multiple brings in the state.
    register const u8* const* blocks asm("ip") = pass.blocks.levels;
    register u32 t1 asm("r0");
    register u32 t2 asm("r1");
    register const u8* last asm("r2");
    register const u32* codes asm("r3");
    register u32* at asm("r4");
    register u32 one asm("r5");
    register u32 bits asm("r6");
    register s32 spare asm("r7");
    register const u8* next asm("r8");
    register u32 m asm("r9");
    register u32 used asm("r10");
    register u32 code asm("r11");
    register const u8* levels asm("lr");
    asm volatile(
        // The DC (dcBits in t1, dcMask in t2), then the flat marker "00" or the three
        // bits of the block type.
        "   ldmdb   %[blocks], {%[t1], %[t2], %[last], %[codes], %[at], %[one], %[bits], %[spare], %[next]}\n"
        "   and     %[used], %[bits], %[t2]\n"
        "   mov     %[bits], %[bits], lsr %[t1]\n"
        "   sub     %[spare], %[spare], %[t1], lsl #24\n"
        "   tst     %[bits], #3\n"
        "   beq     7f\n"
        "   and     %[t2], %[bits], #7\n"
        "   ldr     %[levels], [%[blocks], %[t2], lsl #2]\n"
        "   mov     %[bits], %[bits], lsr #3\n"
        "   mov     %[used], %[used], lsl #24\n"
        "   mov     %[m], #0\n"
        "   subs    %[spare], %[spare], #0x3000000\n"
        "   bmi     2f\n"
        "1:\n"
        "   and     %[t1], %[bits], #63\n"
        "   ldr     %[code], [%[codes], %[t1], lsl #2]\n"
        "   cmp     %[code], #0x1000000\n"
        "   bcs     3f\n"
        // A level code: the length in bits 0-7, the run in 8-11, the level row in 16-23.
        "   subs    %[spare], %[spare], %[code], lsl #24\n"
        "   mov     %[bits], %[bits], lsr %[code]\n"
        "   add     %[m], %[m], %[code], lsr #8\n"
        "   and     %[m], %[m], #15\n"
        "   add     %[t2], %[levels], %[m]\n"
        "   ldrb    %[t2], [%[t2], %[code], lsr #16]\n"
        "   ldr     %[t1], [%[at], %[m], lsl #2]\n"
        "   sub     %[t2], %[t2], #128\n"
        "   add     %[t1], %[t1], %[t2]\n"
        "   str     %[t1], [%[at], %[m], lsl #2]\n"
        "   orr     %[used], %[used], %[one], lsl %[m]\n"
        "   bpl     1b\n"
        "2:\n"
        JADE_REFILL_HALFWORD
        "   b       1b\n"
        "3:\n"
        "   cmp     %[code], #0x2000000\n"
        "   bcs     5f\n"
        // An escape: a 4-bit run, the position's escBits of magnitude, a sign bit.
        // The bits above the run field only carry into bits of m that the mask clears.
        "   add     %[m], %[m], #1\n"
        "   add     %[m], %[m], %[bits], lsr #3\n"
        "   ands    %[m], %[m], #15\n"
        "   beq     4f\n"
        "   mov     %[t1], %[bits], lsl #17\n"
        "   ldr     %[code], [%[blocks], %[signMag]]\n"
        "   add     %[code], %[code], %[t1], lsr #24\n"
        "   ldr     %[t2], [%[blocks], %[escapes]]\n"
        "   add     %[t2], %[t2], %[levels], lsr #2\n"
        "   add     %[t2], %[t2], %[m], lsl #1\n"
        "   ldrb    %[t1], [%[t2]]\n"
        "   ldrb    %[t2], [%[t2], #1]\n"
        "   add     %[code], %[code], %[t1], lsl #8\n"
        "   ldrsb   %[code], [%[code]]\n"
        "   add     %[t1], %[t1], #8\n"
        "   subs    %[spare], %[spare], %[t1], lsl #24\n"
        "   mov     %[bits], %[bits], lsr %[t1]\n"
        // The value shifted by the position's g needs no wrap to a signed byte: a
        // ROM shift never exceeds its block type k (JadeRomTest checks it), and the
        // type's k - g magnitude bits shifted by g stay below 2^k <= 128.
        "   ldr     %[t1], [%[at], %[m], lsl #2]\n"
        "   add     %[t1], %[t1], %[code], lsl %[t2]\n"
        "   str     %[t1], [%[at], %[m], lsl #2]\n"
        "   orr     %[used], %[used], %[one], lsl %[m]\n"
        "   bpl     1b\n"
        "   b       2b\n"
        // An escape that lands on position 0 takes 16 bits and adds nothing.
        "4:\n"
        "   mov     %[bits], %[bits], lsr #16\n"
        "   subs    %[spare], %[spare], #0x10000000\n"
        "   bpl     1b\n"
        "   b       2b\n"
        // The end of the block: its start from the DC.
        "5:\n"
        "   ldr     %[t1], [%[blocks], %[dcTable]]\n"
        "   mov     %[t2], %[used], lsr #24\n"
        "   ldr     %[code], [%[t1], %[t2], lsl #2]\n"
        "   bic     %[used], %[used], #0xff000000\n"
        "   tst     %[used], #1\n"
        "   beq     8f\n"
        // Codes that landed on position 0 (only after runs that wrap) add their sum
        // times product 0 to every accumulator, wrapping as the table's additions would.
        "   ldr     %[t1], [%[blocks], %[product0]]\n"
        "   ldr     %[t2], [%[at]]\n"
        "   mla     %[code], %[t1], %[t2], %[code]\n"
        "   mov     %[t1], #0\n"
        "   str     %[t1], [%[at]]\n"
        "   bic     %[used], %[used], #1\n"
        "   b       8f\n"
        // A flat block: every accumulator from the DC.
        "7:\n"
        "   ldr     %[t1], [%[blocks], %[dcFlatTable]]\n"
        "   ldr     %[code], [%[t1], %[used], lsl #2]\n"
        "   mov     %[used], #0\n"
        // Both end with two bits, and a refill if fewer than 16 are left.
        "8:\n"
        "   mov     %[bits], %[bits], lsr #2\n"
        "   subs    %[spare], %[spare], #0x2000000\n"
        "   bpl     9f\n"
        JADE_REFILL_HALFWORD
        "9:\n"
        "   stmdb   %[blocks], {%[bits], %[spare], %[next]}\n"
        : [t1] "=&r"(t1), [t2] "=&r"(t2), [last] "=&r"(last), [codes] "=&r"(codes), [at] "=&r"(at),
          [one] "=&r"(one), [bits] "=&r"(bits), [spare] "=&r"(spare), [next] "=&r"(next), [m] "=&r"(m),
          [used] "=&r"(used), [code] "=&r"(code), [levels] "=&r"(levels)
        : [blocks] "r"(blocks), [escapes] "i"(Beyond(__builtin_offsetof(B, escapesLessLevels))),
          [signMag] "i"(Beyond(__builtin_offsetof(B, signMag))), [dcTable] "i"(Beyond(__builtin_offsetof(B, dcTable))),
          [dcFlatTable] "i"(Beyond(__builtin_offsetof(B, dcFlatTable))),
          [product0] "i"(Beyond(__builtin_offsetof(B, product0)))
        : "cc", "memory");
    base = code;
    return used;
}

#else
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

// Where the coefficient of zigzag position m is kept. The desktop's SSE2 pass keeps
// column h of frequencies in words 4h to 4h+3, so that four vector loads bring in the
// columns; `Coefficients::operator()` and the plain pass keep them by position. Either
// way position 0 is word 0.
struct StoredPositions {
    u8 at[16];
};

constexpr StoredPositions StorePositions()
{
    StoredPositions stored{};
    for (u32 m = 0; m < 16; ++m)
        stored.at[m] = u8(TAVIX_DESKTOP_SIMD ? 4 * tavi::ScanV[m] + tavi::ScanU[m] : m);
    return stored;
}

constexpr StoredPositions Stored = StorePositions();
static_assert(Stored.at[0] == 0);

// Whether the code loop keeps `used`, the positions that hold coefficients. The plain
// pass leaves out the columns that it finds empty; the SSE2 pass takes every block
// whole and a block left with no coefficient gives the same samples through it, so the
// desktop keeps no such record (Jade 680/4 640x480 level 0 planar under callgrind:
// 8.25M instructions a frame with it, 7.69M without).
constexpr bool TracksUsed = !TAVIX_DESKTOP_SIMD;

__attribute__((always_inline)) inline u32 DecodeAcCodes(BandReader& in, const PassTables& pass, const u8* levels,
                                                        const jade_escape (&escapes)[16], u32 (&at)[16])
{
    const s8(&signMag)[8][256] = pass.t.signMagTable;
    u32 used = 0;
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
            if constexpr (TracksUsed)
                used |= 1u << m1 | 1u << m2;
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
        if constexpr (TracksUsed)
            used |= 1u << m;
        in.Drop(escape[escBits] + EscapeFixedBits);
    }
    return used;
}

// Decodes one block's DC and AC codes. Returns false for a flat block, whose every
// accumulator is `base`; otherwise `c` holds the coefficients. The coefficients start zero,
// and those that `used` leaves clear stay zero.
__attribute__((always_inline)) inline bool DecodeCoefficients(BandReader& reader, const PassTables& pass,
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

    // One register for the level bytes of this block type, rather than the two parts
    // the compiler would keep of the address. Measured with the ARM count (short form):
    // Jade 680/4 320x240 level 14 Bayer takes 24.27 instructions a pixel with it, 24.56
    // without.
    const u8* levels = pass.blocks.levels[head & 7];
    asm("" : "+r"(levels));
    in.Refill();
    const u32 used = DecodeAcCodes(in, pass, levels, *pass.escapes[head & 7], c.at);
    reader.Resume(in);
    // mulTable[129][0] is product 0 itself: the codes that landed on position 0 (only
    // after runs that wrap) add their sum times it to every accumulator, wrapping as
    // the table's additions would.
    u32 base = u32(t.dcTable[dc]);
    if (!TracksUsed || (used & 1)) {
        base += c.at[0] * u32(t.mulTable[129][0]);
        c.at[0] = 0;
    }
    c.base = base;
    c.used = used & ~1u;
    return true;
}

#endif

// A value as a sample: below 0 gives 0 and above 255 gives 255. Only the low byte of
// the result is stored.
inline u32 Clamped(s32 value) { return u32(value) > 255 ? u32(~(value >> 31)) : u32(value); }

// An accumulator's sample.
inline u32 Sample(u32 acc, u32 shift) { return Clamped(s32(acc) >> shift); }

#if TAVIX_DESKTOP_SIMD
// ---- Desktop-only (SSE2) section of the Jade and Onyx families. ----
// The pass down all four columns at once, a column in each lane, and the clamp as two
// saturating packs: 32 to 16 bits signed, then 16 to 8 bits unsigned, which limits
// every value to 0-255 as Sample does. The samples go out in block row-major order.
using Lanes = tavi::simd::WordLanes;
using SignedLanes = s32 __attribute__((vector_size(16)));
using Bytes = char __attribute__((vector_size(16)));

using tavi::simd::WeightLanes;

template <typename Target>
__attribute__((always_inline)) inline void WriteColumnsTogether(const WeightLanes& k, u32 base,
                                                                const Lanes (&t)[4], u32 shift, Target& out)
{
    Lanes y[4];
    tavi::simd::ApplyBasisLanes(k, t, y, Lanes{} + base);
    const s32 by = s32(shift);
    const SignedLanes y0 = SignedLanes(y[0]) >> by, y1 = SignedLanes(y[1]) >> by;
    const SignedLanes y2 = SignedLanes(y[2]) >> by, y3 = SignedLanes(y[3]) >> by;
    const Bytes samples = __builtin_ia32_packuswb128(__builtin_ia32_packssdw128(y0, y1),
                                                     __builtin_ia32_packssdw128(y2, y3));
    if constexpr (requires { out.PutLanes(samples); }) {
        out.PutLanes(samples);
    } else {
        u8 bytes[16];
        __builtin_memcpy(bytes, &samples, sizeof bytes);
        out.PutAll(bytes);
    }
}


// Turns the coefficients into samples and hands each to `out.Put(row, column, sample)`
// or `out.PutAll`; the coefficients come back zero.
template <typename Target>
__attribute__((always_inline)) inline void WriteSamples(Coefficients& c, u32 shift, Target& out)
{
    const WeightLanes k = tavi::simd::Weights();
    // Pass along the rows of coefficients, all four rows at once, a row in each lane:
    // the columns of coefficients, as stored, give lane v the horizontal basis sum of
    // row v at block column x in t[x]. Every row takes the whole pass, zero or not:
    // which rows are present varies from block to block, and a branch on it
    // mispredicts often enough to cost more than the multiplies.
    Lanes column[4];
    __builtin_memcpy(column, c.at, sizeof column);
    Lanes t[4];
    tavi::simd::ApplyBasisLanes(k, column, t);
    // Transposed: rows[v] holds row v's sums at the four block columns.
    Lanes rows[4];
    tavi::simd::Transpose(t, rows);
    for (u32& coefficient : c.at)
        coefficient = 0;
    WriteColumnsTogether(k, c.base, rows, shift, out);
}
// ---- End of the desktop-only section; the plain path the handheld runs: ----
#else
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

#if defined(__arm__)
// The handheld's row pass in its own instructions: compiled, it spills the basis
// constants and reloads the row addresses between rows. Each row loads its sums
// with one ldm, shifts its four samples, tests them together (a clamp routine at the
// end of the block runs only when one leaves 0-255) and stores them as its target
// lays them out: a word-aligned row packed into one word by the barrel shifter, the
// others a byte each.
// Registers: r0-r3 a row's sums, r4-r6 the basis constants, r7 the block's base, r8
// the shift, r9 and r10 the target's two addresses (or an address and the line
// length), r11 the sums; ip and lr temporaries. A row's samples end in y0-y3, in
// registers that the variants name.
// Measured with the ARM count: Jade 680/4 320x240 level 0 planar takes 32.69
// instructions a pixel with the compiled row pass, 32.05 with this one for the word
// rows alone, 31.59 for every layout; level 0 Bayer 28.90 and 28.34.
enum class RowLayout {
    Word,          // WordRows: rows a word each, r9 the first row, r10 the line length
    Bytes,         // BlockRows<1, 0>: rows of four bytes, r9 the first row, r10 the line length
    Green,         // BlockRows<2, 1>: every other byte, odd rows a byte later
    ChromaPlanar,  // ChromaLines<2>: r9 and r10 the two lines, pairs 2 bytes apart
    ChromaPacked,  // ChromaLines<6>: pairs 6 bytes apart
    BayerHalf,     // BayerPairHalf: r9 the top line, r10 the bottom one
};

#define JADE_TEST(y0, y1, y2, y3)                                                             \
    "   mov     " y0 ", " y0 ", asr r8\n"                                                     \
    "   mov     " y1 ", " y1 ", asr r8\n"                                                     \
    "   mov     " y2 ", " y2 ", asr r8\n"                                                     \
    "   mov     " y3 ", " y3 ", asr r8\n"                                                     \
    "   orr     r3, " y0 ", " y1 "\n"                                                         \
    "   orr     lr, " y2 ", " y3 "\n"                                                         \
    "   orr     lr, lr, r3\n"                                                                 \
    "   cmp     lr, #255\n"                                                                   \
    "   blhi    2f\n"
#define JADE_CLAMP_ONE(y) "   cmp " y ", #255\n   mvnhi " y ", " y ", asr #31\n   and " y ", " y ", #255\n"
#define JADE_CLAMP(y0, y1, y2, y3) JADE_CLAMP_ONE(y0) JADE_CLAMP_ONE(y1) JADE_CLAMP_ONE(y2) JADE_CLAMP_ONE(y3)

// Rows with horizontal frequencies 0 and 2: their even half, base included, in r2 and ip.
#define JADE_ROW_EVEN                                                                         \
    "   ldmia   r11!, {r0, r1, r2, r3}\n"                                                     \
    "   add     ip, r0, r2\n"                                                                 \
    "   sub     r0, r0, r2\n"                                                                 \
    "   mla     r2, ip, r4, r7\n"                                                             \
    "   mla     ip, r0, r4, r7\n"
// The butterfly of the even half (r2, ip) with the odd one (r0, r3).
#define JADE_ROW_BUTTERFLY                                                                    \
    "   add     r1, r2, r0\n"                                                                 \
    "   sub     r2, r2, r0\n"                                                                 \
    "   add     r0, ip, r3\n"                                                                 \
    "   sub     ip, ip, r3\n"
// The arithmetic of a row with horizontal frequencies 0 to 3, 0 to 2 and 0 to 1; the
// samples end in r1, r0, ip, r2 (the first two) or r1, ip, r2, r0 (the last).
#define JADE_ROW_3(STORE)                                                                     \
    JADE_ROW_EVEN                                                                             \
    "   mul     r0, r1, r5\n"                                                                 \
    "   mla     r0, r3, r6, r0\n"                                                             \
    "   mul     lr, r3, r5\n"                                                                 \
    "   mul     r3, r1, r6\n"                                                                 \
    "   sub     r3, r3, lr\n"                                                                 \
    JADE_ROW_BUTTERFLY JADE_TEST("r1", "r0", "ip", "r2") STORE("r1", "r0", "ip", "r2")
#define JADE_ROW_2(STORE)                                                                     \
    JADE_ROW_EVEN                                                                             \
    "   mul     r0, r1, r5\n"                                                                 \
    "   mul     r3, r1, r6\n"                                                                 \
    JADE_ROW_BUTTERFLY JADE_TEST("r1", "r0", "ip", "r2") STORE("r1", "r0", "ip", "r2")
#define JADE_ROW_1(STORE)                                                                     \
    "   ldmia   r11!, {r0, r1, r2, r3}\n"                                                     \
    "   mla     r2, r0, r4, r7\n"                                                             \
    "   mul     r0, r1, r5\n"                                                                 \
    "   mul     r3, r1, r6\n"                                                                 \
    "   add     r1, r2, r0\n"                                                                 \
    "   sub     r0, r2, r0\n"                                                                 \
    "   add     ip, r2, r3\n"                                                                 \
    "   sub     r2, r2, r3\n" JADE_TEST("r1", "ip", "r2", "r0") STORE("r1", "ip", "r2", "r0")
#define JADE_CLAMP_3 JADE_CLAMP("r1", "r0", "ip", "r2")
#define JADE_CLAMP_2 JADE_CLAMP_3
#define JADE_CLAMP_1 JADE_CLAMP("r1", "ip", "r2", "r0")

// Four bytes of a row at offsets o0-o3 from address register p.
#define JADE_BYTES(p, o0, o1, o2, o3, a, b, c, d)                                             \
    "   strb    " a ", [" p ", #" o0 "]\n"                                                    \
    "   strb    " b ", [" p ", #" o1 "]\n"                                                    \
    "   strb    " c ", [" p ", #" o2 "]\n"                                                    \
    "   strb    " d ", [" p ", #" o3 "]\n"
#define JADE_NEXT_ROW "   add     r9, r9, r10\n"

#define JADE_WORD(a, b, c, d)                                                                 \
    "   orr     " a ", " a ", " b ", lsl #8\n"                                                \
    "   orr     " a ", " a ", " c ", lsl #16\n"                                               \
    "   orr     " a ", " a ", " d ", lsl #24\n"                                               \
    "   str     " a ", [r9], r10\n"
#define JADE_STORE_Word_0 JADE_WORD
#define JADE_STORE_Word_1 JADE_WORD
#define JADE_STORE_Word_2 JADE_WORD
#define JADE_STORE_Word_3 JADE_WORD
#define JADE_STORE_Bytes_0(a, b, c, d) JADE_BYTES("r9", "0", "1", "2", "3", a, b, c, d) JADE_NEXT_ROW
#define JADE_STORE_Bytes_1 JADE_STORE_Bytes_0
#define JADE_STORE_Bytes_2 JADE_STORE_Bytes_0
#define JADE_STORE_Bytes_3 JADE_STORE_Bytes_0
#define JADE_STORE_Green_0(a, b, c, d) JADE_BYTES("r9", "0", "2", "4", "6", a, b, c, d) JADE_NEXT_ROW
#define JADE_STORE_Green_1(a, b, c, d) JADE_BYTES("r9", "1", "3", "5", "7", a, b, c, d) JADE_NEXT_ROW
#define JADE_STORE_Green_2 JADE_STORE_Green_0
#define JADE_STORE_Green_3 JADE_STORE_Green_1
#define JADE_STORE_ChromaPlanar_0(a, b, c, d) JADE_BYTES("r9", "0", "2", "4", "6", a, b, c, d)
#define JADE_STORE_ChromaPlanar_1(a, b, c, d) JADE_BYTES("r9", "1", "3", "5", "7", a, b, c, d)
#define JADE_STORE_ChromaPlanar_2(a, b, c, d) JADE_BYTES("r10", "1", "3", "5", "7", a, b, c, d)
#define JADE_STORE_ChromaPlanar_3(a, b, c, d) JADE_BYTES("r10", "0", "2", "4", "6", a, b, c, d)
#define JADE_STORE_ChromaPacked_0(a, b, c, d) JADE_BYTES("r9", "0", "6", "12", "18", a, b, c, d)
#define JADE_STORE_ChromaPacked_1(a, b, c, d) JADE_BYTES("r9", "1", "7", "13", "19", a, b, c, d)
#define JADE_STORE_ChromaPacked_2(a, b, c, d) JADE_BYTES("r10", "1", "7", "13", "19", a, b, c, d)
#define JADE_STORE_ChromaPacked_3(a, b, c, d) JADE_BYTES("r10", "0", "6", "12", "18", a, b, c, d)
#define JADE_STORE_BayerHalf_0(a, b, c, d) JADE_BYTES("r9", "0", "2", "4", "6", a, b, c, d)
#define JADE_STORE_BayerHalf_1(a, b, c, d) JADE_BYTES("r9", "8", "10", "12", "14", a, b, c, d)
#define JADE_STORE_BayerHalf_2(a, b, c, d) JADE_BYTES("r10", "0", "2", "4", "6", a, b, c, d)
#define JADE_STORE_BayerHalf_3(a, b, c, d) JADE_BYTES("r10", "8", "10", "12", "14", a, b, c, d)

// The four rows, then the clamp routine, entered by blhi with lr to return to.
#define JADE_ROWS_ASM(RIGHT, LAYOUT)                                                          \
    asm volatile("   mov     r4, %[k0]\n"                                                     \
                 "   mov     r5, %[k1]\n"                                                     \
                 "   mov     r6, %[k2]\n" JADE_ROW_##RIGHT(JADE_STORE_##LAYOUT##_0)           \
                     JADE_ROW_##RIGHT(JADE_STORE_##LAYOUT##_1) JADE_ROW_##RIGHT(JADE_STORE_##LAYOUT##_2) \
                         JADE_ROW_##RIGHT(JADE_STORE_##LAYOUT##_3) "   b       3f\n"              \
                 "2:\n" JADE_CLAMP_##RIGHT "   mov     pc, lr\n"                                  \
                 "3:\n"                                                                       \
                 : "+r"(s), "+r"(a)                                                           \
                 : "r"(b), "r"(by), "r"(second), [k0] "i"(tavi::BasisEven), [k1] "i"(tavi::BasisHigh), \
                   [k2] "i"(tavi::BasisLow), "m"(sums)                                        \
                 : "r0", "r1", "r2", "r3", "r4", "r5", "r6", "ip", "lr", "cc", "memory")

#define JADE_ROWS_FOR_LAYOUT(LAYOUT)                                                          \
    if constexpr (Right == 3)                                                                 \
        JADE_ROWS_ASM(3, LAYOUT);                                                             \
    else if constexpr (Right == 2)                                                            \
        JADE_ROWS_ASM(2, LAYOUT);                                                             \
    else                                                                                      \
        JADE_ROWS_ASM(1, LAYOUT)

// The rows of a block with horizontal frequencies 0 to Right (1 to 3), from the sums
// of its columns; `first` and `second` go to r9 and r10.
template <u32 Right, RowLayout Layout>
__attribute__((always_inline)) inline void WriteRowsInAssembly(u32 base, const u32 (&sums)[4][4], u32 shift,
                                                               u8* first, usize secondOrStride)
{
    register const u32* s asm("r11") = &sums[0][0];
    register u32 b asm("r7") = base;
    register u32 by asm("r8") = shift;
    register u8* a asm("r9") = first;
    register usize second asm("r10") = secondOrStride;
    if constexpr (Layout == RowLayout::Word) {
        JADE_ROWS_FOR_LAYOUT(Word);
    } else if constexpr (Layout == RowLayout::Bytes) {
        JADE_ROWS_FOR_LAYOUT(Bytes);
    } else if constexpr (Layout == RowLayout::Green) {
        JADE_ROWS_FOR_LAYOUT(Green);
    } else if constexpr (Layout == RowLayout::ChromaPlanar) {
        JADE_ROWS_FOR_LAYOUT(ChromaPlanar);
    } else if constexpr (Layout == RowLayout::ChromaPacked) {
        JADE_ROWS_FOR_LAYOUT(ChromaPacked);
    } else {
        JADE_ROWS_FOR_LAYOUT(BayerHalf);
    }
}

// Four rows whose samples are each alike (v0 in every sample of row 0, and so on),
// stored by the same instructions as the row pass's, from the same two addresses:
// the compiled stores would keep each row's address on the stack across blocks.
// Measured with the ARM count: Jade 680/4 320x240 level 8 Bayer takes 26.09
// instructions a pixel with compiled stores, 25.83 with these for blocks of one
// column, 25.56 for flat blocks too; level 8 planar 28.59, 28.18 and 28.12.
#define JADE_ALIKE_ASM(LAYOUT)                                                                \
    asm volatile(JADE_STORE_##LAYOUT##_0("r0", "r0", "r0", "r0") JADE_STORE_##LAYOUT##_1("r1", "r1", "r1", "r1") \
                     JADE_STORE_##LAYOUT##_2("r2", "r2", "r2", "r2") JADE_STORE_##LAYOUT##_3("r3", "r3", "r3", "r3") \
                 : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3), "+r"(a)                            \
                 : "r"(second)                                                                \
                 : "memory")

// A word row of four alike samples takes two instructions to spread the sample, where
// the row pass's packing takes three (Jade 680/4 320x240 level 0 planar 27.64
// instructions a pixel so, 27.53 now; level 8 planar 26.05 now).
#define JADE_WORD_ALIKE(a)                                                                    \
    "   orr     " a ", " a ", " a ", lsl #8\n"                                                \
    "   orr     " a ", " a ", " a ", lsl #16\n"                                               \
    "   str     " a ", [r9], r10\n"

template <RowLayout Layout>
__attribute__((always_inline)) inline void PutRowsAlike(u32 v0, u32 v1, u32 v2, u32 v3, u8* first,
                                                        usize secondOrStride)
{
    register u32 r0 asm("r0") = v0;
    register u32 r1 asm("r1") = v1;
    register u32 r2 asm("r2") = v2;
    register u32 r3 asm("r3") = v3;
    register u8* a asm("r9") = first;
    register usize second asm("r10") = secondOrStride;
    if constexpr (Layout == RowLayout::Word)
        asm volatile(JADE_WORD_ALIKE("r0") JADE_WORD_ALIKE("r1") JADE_WORD_ALIKE("r2") JADE_WORD_ALIKE("r3")
                     : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3), "+r"(a)
                     : "r"(second)
                     : "memory");
    else if constexpr (Layout == RowLayout::Bytes)
        JADE_ALIKE_ASM(Bytes);
    else if constexpr (Layout == RowLayout::Green)
        JADE_ALIKE_ASM(Green);
    else if constexpr (Layout == RowLayout::ChromaPlanar)
        JADE_ALIKE_ASM(ChromaPlanar);
    else if constexpr (Layout == RowLayout::ChromaPacked)
        JADE_ALIKE_ASM(ChromaPacked);
    else
        JADE_ALIKE_ASM(BayerHalf);
}
#endif

template <u32 Right, typename Target>
void WriteRows(const Basis& k, u32 base, const u32 (&sums)[4][4], u32 shift, Target& out)
{
#if defined(__arm__)
    if constexpr (requires { Target::Layout; }) {
        WriteRowsInAssembly<Right, Target::Layout>(base, sums, shift, out.RowFirst(), out.RowSecond());
        return;
    }
#endif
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

// The pass down the columns of coefficients up to `Right`, the rightmost horizontal
// frequency present, then along the block rows; columns right of it are zero and
// neither pass touches them. Column h becomes its vertical basis sums at the four
// block rows. The coefficients come back zero.
// All sixteen coefficients back to zero: on the handheld four words a store, from
// four registers of zero.
inline void ClearCoefficients(u32 (&at)[16])
{
#if defined(__arm__)
    register u32 z0 asm("r0") = 0;
    register u32 z1 asm("r1") = 0;
    register u32 z2 asm("r2") = 0;
    register u32 z3 asm("r3") = 0;
    u32* p = at;
    asm volatile("stmia %[p]!, {%[z0], %[z1], %[z2], %[z3]}\n"
                 "stmia %[p]!, {%[z0], %[z1], %[z2], %[z3]}\n"
                 "stmia %[p]!, {%[z0], %[z1], %[z2], %[z3]}\n"
                 "stmia %[p]!, {%[z0], %[z1], %[z2], %[z3]}\n"
                 : [p] "+r"(p), "=m"(at)
                 : [z0] "r"(z0), [z1] "r"(z1), [z2] "r"(z2), [z3] "r"(z3));
#else
    for (u32& coefficient : at)
        coefficient = 0;
#endif
}

template <u32 Right, typename Target>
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
#if defined(__arm__)
    // The column pass ends before the row pass starts: interleaved, the two run out of
    // registers and spill. Measured with the ARM count: Jade 680/4 320x240 level 0
    // planar takes 33.12 instructions a pixel without it, 32.69 with it, 32.98 with it
    // for blocks of any width (level 14 planar 26.25, 26.13 and 26.48).
    if constexpr (Right >= 2)
        asm("" : : "r"(sums) : "memory");
#endif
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
#if defined(__arm__)
        if constexpr (requires { Target::Layout; }) {
            // A clamped sample above 255 is all ones: a word of four is still 255 each.
            PutRowsAlike<Target::Layout>(u32(v[0]), u32(v[1]), u32(v[2]), u32(v[3]), out.RowFirst(),
                                         out.RowSecond());
        } else
#endif
        {
#pragma GCC unroll 4
            for (u32 r = 0; r < 4; ++r)
                PutRow(out, r, u32(v[r]), u32(v[r]), u32(v[r]), u32(v[r]));
        }
    } else {
        WriteRows<Right>(k, base, sums, shift, out);
    }
    if constexpr (ClearAll)
        ClearCoefficients(c.at);
}

// Turns the coefficients into samples and hands each to `out.Put(row, column, sample)`;
// the coefficients come back zero. The columns of coefficients go first, so that each block
// row's samples come out together. `used` (the positions present) is not zero here;
// every accumulator starts at `base`.
template <typename Target>
void WriteSamples(Coefficients& c, u32 used, u32 base, u32 shift, Target& out)
{
    if (used & ColumnBits(3))
        WriteUpTo<3>(c, used, base, shift, out);
    else if (used & ColumnBits(2))
        WriteUpTo<2>(c, used, base, shift, out);
    else if (used & ColumnBits(1))
        WriteUpTo<1>(c, used, base, shift, out);
    else
        WriteUpTo<0>(c, used, base, shift, out);
}
#endif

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
#if defined(__arm__)
    static_assert((Step == 1 && OddRowShift == 0) || (Step == 2 && OddRowShift == 1));
    static constexpr RowLayout Layout = Step == 1 ? RowLayout::Bytes : RowLayout::Green;
    u8* RowFirst() const { return row[0]; }
    usize RowSecond() const { return usize(row[1] - row[0] - OddRowShift); }
#endif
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

#if TAVIX_DESKTOP_SIMD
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

    void PutLanes(Bytes samples)
    {
        const Lanes rows = Lanes(samples);
#pragma GCC unroll 4
        for (u32 r = 0; r < 4; ++r) {
            const u32 row = rows[r];
            __builtin_memcpy(at + s32(r) * stride, &row, 4);
        }
    }
    void Fill(u8 s)
    {
        const u32 word = s * 0x01010101u;
#pragma GCC unroll 4
        for (u32 r = 0; r < 4; ++r)
            __builtin_memcpy(at + s32(r) * stride, &word, 4);
    }
};
#endif

#if defined(__arm__)
// Where a planar luma block goes on the handheld when its rows are word-aligned (the
// band's start and line length multiples of 4): a row of samples packed into one word
// by the barrel shifter and stored with one instruction, the row address stepping by
// the line length.
struct WordRows {
    u8* at;
    s32 stride;
    static constexpr RowLayout Layout = RowLayout::Word;
    u8* RowFirst() const { return at; }
    usize RowSecond() const { return usize(stride); }

    using Word = u32 __attribute__((may_alias, aligned(4)));
    void Put(u32 r, u32 col, u32 s) { at[s32(r) * stride + s32(col)] = u8(s); }
    void PutRow(u32 r, u32 s0, u32 s1, u32 s2, u32 s3)
    {
        *reinterpret_cast<Word*>(at + s32(r) * stride) = s0 | s1 << 8 | s2 << 16 | s3 << 24;
    }
    void PutAll(const u8* s) { PutEach(*this, s); }
    void Fill(u8 s)
    {
        const u32 word = s * 0x01010101u;
        for (u32 r = 0; r < 4; ++r)
            *reinterpret_cast<Word*>(at + s32(r) * stride) = word;
    }
};
#endif

// Where a chroma block goes: two lines of eight samples, the first interleaving block
// rows 0 and 1, the second rows 3 and 2. Sample pairs lie PairStep bytes apart (2
// planar; 6 interleaved, where the pairs sit in bytes 4-5 of the 6-byte groups).
template <s32 PairStep>
struct ChromaLines {
    u8* first;
    u8* second;
#if defined(__arm__)
    static_assert(PairStep == 2 || PairStep == 6);
    static constexpr RowLayout Layout = PairStep == 2 ? RowLayout::ChromaPlanar : RowLayout::ChromaPacked;
    u8* RowFirst() const { return first; }
    usize RowSecond() const { return reinterpret_cast<usize>(second); }
#endif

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
#if TAVIX_DESKTOP_SIMD
    // Planar, the interleave as one byte unpack of the block rows 0 and 3 against rows
    // 1 and 2, placed by two lane shuffles: the byte shuffle of PutAll has no SSE2
    // instruction and was built from sixteen byte loads through the stack (Jade 680/4
    // 640x480 level 0 planar under callgrind: 8.70M instructions a frame so, 8.38M now).
    void PutLanes(Bytes samples)
        requires(PairStep == 2)
    {
        const Lanes rows = Lanes(samples);
        const Bytes rows03 = Bytes(__builtin_shufflevector(rows, rows, 0, 3, 0, 3));
        const Bytes rows12 = Bytes(__builtin_shufflevector(rows, rows, 1, 2, 1, 2));
        using Lines = unsigned long long __attribute__((vector_size(16)));
        const Lines lines = Lines(__builtin_shufflevector(rows03, rows12, 0, 16, 1, 17, 2, 18, 3, 19,  //
                                                            4, 20, 5, 21, 6, 22, 7, 23));
        const unsigned long long firstLine = lines[0], secondLine = lines[1];
        __builtin_memcpy(first, &firstLine, 8);
        __builtin_memcpy(second, &secondLine, 8);
    }
#endif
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
#if defined(__arm__)
    static constexpr RowLayout Layout = RowLayout::BayerHalf;
    u8* RowFirst() const { return top; }
    usize RowSecond() const { return reinterpret_cast<usize>(bottom); }
#endif

    void Put(u32 r, u32 col, u32 s) { (r < 2 ? top : bottom)[2 * (4 * (r & 1) + col)] = u8(s); }
    void PutAll(const u8* s) { PutEach(*this, s); }
    void Fill(u8 s)
    {
#pragma GCC unroll 16
        for (u32 i = 0; i < 16; ++i)
            Put(i / 4, i % 4, s);
    }
};

// The coefficients' address held in one register where the block decoder is inlined:
// the handheld then adds a level with a load and a store indexed by position, without
// working out an on-stack address for each. (The YUV band measures slower with it: its
// luma blocks already take the address as an argument.)
// Measured with the ARM count (short form): Jade 680/4 320x240 level 14 Bayer takes
// 24.27 instructions a pixel with it, 25.28 without.
inline Coefficients& InRegister(Coefficients& block)
{
    Coefficients* held = &block;
    asm("" : "+r"(held));
    return *held;
}

// On x86 a block target of more than two words goes to an out-of-line call through
// the stack, built by scalar stores and read back by vector loads, which stall: the
// block decoder is inlined there instead.
#if TAVIX_DESKTOP_SIMD
#define DESKTOP_INLINE __attribute__((always_inline)) inline
#else
#define DESKTOP_INLINE
#endif

// Every sample of a block alike (a clamped sample: 0-255, or all ones for 255).
template <typename Target>
__attribute__((always_inline)) inline void FillBlock(Target& out, u32 s)
{
#if defined(__arm__)
    if constexpr (requires { Target::Layout; }) {
        if constexpr (Target::Layout == RowLayout::Word) {
            // One word, spread once, for all four rows.
            register u32 word asm("r0") = s;
            register u8* a asm("r9") = out.RowFirst();
            register usize stride asm("r10") = out.RowSecond();
            asm volatile("   orr     r0, r0, r0, lsl #8\n"
                         "   orr     r0, r0, r0, lsl #16\n"
                         "   str     r0, [r9], r10\n"
                         "   str     r0, [r9], r10\n"
                         "   str     r0, [r9], r10\n"
                         "   str     r0, [r9], r10\n"
                         : "+r"(word), "+r"(a)
                         : "r"(stride)
                         : "memory");
        } else {
            PutRowsAlike<Target::Layout>(s, s, s, s, out.RowFirst(), out.RowSecond());
        }
        return;
    }
#endif
    out.Fill(u8(s));
}

// Decodes one block and writes it through `out`.
template <typename Target>
DESKTOP_INLINE void DecodeBlock([[maybe_unused]] BandReader& in, const PassTables& pass, Coefficients& c,
                                u32 shift, Target out)
{
#if defined(__arm__)
    // The handheld's reader lives in the pass's tables.
    u32 base;
    if (const u32 used = DecodeCodes(pass, base))
        WriteSamples(c, used, base, shift, out);
    else
        FillBlock(out, Sample(base, shift));
#else
#if TAVIX_DESKTOP_SIMD
    if (DecodeCoefficients(in, pass, c)) {
        WriteSamples(c, shift, out);
#else
    if (DecodeCoefficients(in, pass, c) && c.used != 0) {
        WriteSamples(c, c.used, c.base, shift, out);
#endif
    } else {
        FillBlock(out, Sample(c.base, shift));
    }
#endif
}

// Starts the reader at the band's byte 1 and takes the quantizer level.
BandReader StartBand(const u8* src, s32 bandlength, u32& level)
{
    BandReader in(src + 1, src + (bandlength > 1 ? bandlength : 1));
    in.Refill();
    level = in.bits & 15;
    in.Drop(4);
#if defined(__arm__)
    // The handheld's blocks start with at least 16 bits held, as each leaves them.
    in.Refill();
#endif
    return in;
}

// The block type that the three bits after a block's DC spell: the first bit is its
// bit 2. Both flat-marker bits 0 leave no type; those entries are never read.
constexpr u8 TypeOfHead[8] = {0, 4, 2, 6, 1, 5, 3, 7};

PassTables TablesFor(const jade_table& t, u32 pass, u32 level, [[maybe_unused]] const BandReader& in,
                     [[maybe_unused]] Coefficients& c)
{
    PassTables tables{t, {}, {}};
    PassTables::Blocks& b = tables.blocks;
#if defined(__arm__)
    b.dcBits = t.dcBits, b.dcMask = t.dcMask;
    b.last = in.last, b.codes = PackedCodes.word, b.at = c.at, b.one = 1;
    b.bits = in.bits, b.spare = in.spare, b.next = in.next;
#endif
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

// The reader where a pass stopped: on the handheld its state lives in the pass's
// tables while the blocks are decoded.
void EndPass([[maybe_unused]] BandReader& in, [[maybe_unused]] const PassTables& pass)
{
#if defined(__arm__)
    in.bits = pass.blocks.bits, in.spare = pass.blocks.spare, in.next = pass.blocks.next;
#endif
}

// Chroma blocks, and Bayer pass-1 blocks, come in pairs that each cover 16 picture
// columns. A width that is not a multiple of 16 ends with a pair that would reach past
// the picture: it is decoded but not written.
s32 WrittenPairBlocks(s32 width) { return width > 0 ? 2 * (width / 16) : 0; }

// A target for the decoded blocks past the picture's last whole pair.
struct Nowhere {
    void Put(u32, u32, u32) {}
    void PutAll(const u8*) {}
    void Fill(u8) {}
};

template <bool Planar>
void DecodeYuvBand(const jade_table& t, const u8* src, u8* y, u8* u, u8* v, s32 width, s32 viewWidth,
                   s32 bandlength)
{
    u32 level;
    BandReader in = StartBand(src, bandlength, level);
    Coefficients c{};
    // Read once a band: read from the tables for each block, it was reloaded and
    // spilled there (Jade 680/4 320x240 level 0 planar 27.53 instructions a pixel so,
    // 27.34 now).
    const u32 shift = t.scaleShift;

    const s32 line = Planar ? viewWidth : 3 * viewWidth / 2;
    PassTables luma = TablesFor(t, 0, level, in, c);
    u8* out = y;
#if defined(__arm__)
    if (Planar && ((reinterpret_cast<usize>(y) | usize(line)) & 3) == 0) {
        // Counted by the address alone: a counter beside it lives on the stack (Jade
        // 680/4 320x240 level 14 planar 25.03 instructions a pixel with one, 24.84 without).
        for (u8* const end = y + 4 * (width / 4); out < end; out += 4)
            DecodeBlock(in, luma, c, shift, WordRows{out, line});
    } else
#endif
    for (s32 n = 0; n < width / 4; ++n) {
#if TAVIX_DESKTOP_SIMD
        DecodeBlock(in, luma, c, shift, LumaRows{out, line});
#else
        DecodeBlock(in, luma, c, shift, BlockRows<1, 0>(out, line));
#endif
        out += Planar ? 4 : 6;
    }

    // Interleaved, U sits in band lines 0 and 2 and V in lines 1 and 3.
    const s32 chromaLine = Planar ? viewWidth / 2 : line;
    const s32 secondLine = Planar ? chromaLine : 2 * chromaLine;
    EndPass(in, luma);
    PassTables chroma = TablesFor(t, 1, level, in, c);
    // The blocks alternate between the two planes: `at` is the next block's place,
    // `other` the place of the one after it. (A counter and a pair indexed by its low
    // bit cost the handheld 0.4 instructions a pixel more: Jade 680/4 320x240 level 8
    // planar 29.21 so, 28.80 now.)
    u8* at = Planar ? u : y + 4;
    u8* other = Planar ? v : y + 4 + chromaLine;
    const s32 written = WrittenPairBlocks(width);
    for (s32 n = written; n > 0; --n) {
        DecodeBlock(in, chroma, c, shift, ChromaLines<Planar ? 2 : 6>{at, at + secondLine});
        u8* const next = other;
        other = at + (Planar ? 8 : 24);
        at = next;
    }
    if (width / 8 > written)
        DecodeBlock(in, chroma, c, shift, Nowhere{});
}

}  // namespace

namespace jade {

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
    BandReader in = StartBand(src, bandlength, level);
    const s32 w = view_width;
    Coefficients block{};
    const u32 shift = t.scaleShift;
    Coefficients& c = InRegister(block);

    // Pass 0: the green half, where row plus column is even, 8 columns a block.
    PassTables green = TablesFor(t, 0, level, in, c);
    u8* p = dst;
    // Counted by the address alone, as the planar luma loop is.
    for (u8* const end = dst + 8 * (width / 8); p < end; p += 8)
        DecodeBlock(in, green, c, shift, BlockRows<2, 1>(p, w));

    // Pass 1: the other half, a pair of blocks per 16 columns. The first fills the odd
    // columns of rows 0 and 2, the second the even columns of rows 1 and 3.
    EndPass(in, green);
    PassTables other = TablesFor(t, 1, level, in, c);
    const s32 written = WrittenPairBlocks(width);
    // `top` is the next block's place, `later` the place of the one after it, as in
    // the YUV band's chroma loop (Jade 680/4 320x240 level 14 Bayer 22.20 instructions
    // a pixel with a counter and its low bit, 21.58 so).
    u8* top = dst + 1;
    u8* later = dst + w;
    for (s32 n = written; n > 0; --n) {
        DecodeBlock(in, other, c, shift, BayerPairHalf{top, top + 2 * w});
        u8* const next = later;
        later = top + 16;
        top = next;
    }
    if (width / 8 > written)
        DecodeBlock(in, other, c, shift, Nowhere{});
}

}  // namespace jade

extern "C" void tavi_init_decompress_common(s32 type, const u8* mode_bytes, void* camera_table)
{
    const bool isJade = type == 675 || type == 680 || type == 690;
    const bool isOnyx = type == 720 || type == 730 || type == 740 || type == 750;
    if ((!isJade && !isOnyx) || !mode_bytes || !camera_table)
        return;
    jade_table& t = *static_cast<jade_table*>(camera_table);
    const u8 mode = mode_bytes[2];
    const ModeByteFields fields = isJade ? JadeModeFields(mode) : OnyxModeFields(mode);
    BuildHeaderAndDcTables(t, fields.dcBits);
    BuildProductAndSignTables(t);
    BuildLevelTables(t, isJade ? JadeRomTable[fields.compressionIndex] : OnyxRomTable[fields.compressionIndex]);
}

extern "C" void tavix_init_decompress_Jade(s32 type, s32, const u8* mode_bytes, void* camera_table)
{
    tavi_init_decompress_common(type, mode_bytes, camera_table);
}

extern "C" void tavix_init_decompress_Onyx(s32 type, s32, const u8* mode_bytes, void* camera_table)
{
    tavi_init_decompress_common(type, mode_bytes, camera_table);
}

extern "C" void tavix_exit_decompress_Jade() {}
extern "C" void tavix_exit_decompress_Onyx() {}

extern "C" void tavix_decompress_Jade(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                                      const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength)
{
    if (!dst || !src || !camera_table)
        return;
    const auto* table = static_cast<const jade_table*>(camera_table);
    const TaviLayout layout = ChooseLayout(flags, true);
    BandTargets at = FirstBandTargets(layout, *view, *offset, dst);
    for (s32 line = 0; line < image->y; line += 4) {
        if (layout == TaviLayout::Bayer)
            jade::DecompressBandBayer(table, src, at.y, image->x, view->x, bandlength);
        else
            jade::DecompressBandYuv(table, src, at.y, at.u, at.v, image->x, view->x, flags, bandlength);
        src += bandlength;
        at.Advance();
    }
}

extern "C" void tavix_decompress_Onyx(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                                      const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength)
{
    tavix_decompress_Jade(image, view, offset, src, dst, flags, camera_table, bandlength);
}
