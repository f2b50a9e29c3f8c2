// The Opal family: per-camera set-up, the module-wide tables it builds once, and
// the band and frame decoders.
#include "tavi-opal.h"

#include "tavi-layout.h"
#include "tavi-simd.h"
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

// A coefficient x at scan position P adds Basis[u][r] * Basis[v][c] * x to the
// accumulator of row r, column c. The sums are exact modulo 2^32 (the accumulators wrap
// like the 32-bit registers they stand for), so the block gathers its coefficients by
// position first and applies the basis once, a pass down the columns then one across
// the rows, which gives the very same accumulators as adding each coefficient's whole
// pattern.
#if !TAVIX_DESKTOP_SIMD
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
#endif

constexpr u32 Even = 178;  // Basis weights: frequencies 0 and 2 ...
constexpr u32 High = 237;  // ... and 1 and 3
constexpr u32 Low = 98;
static_assert(Basis[0][0] == s32(Even) && Basis[1][0] == s32(High) && Basis[3][0] == s32(Low));

#if !TAVIX_DESKTOP_SIMD
// ---- The plain path's transform; the desktop's SSE2 section has its own. ----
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
#endif

// The final sample of an accumulator: the floor of acc / 2^15, clamped to 0..255.
// Out of range, ~(value >> 31) is 0 below and all ones above, whose low byte is 255.
u8 SampleOf(u32 acc)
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

// Row r of a block's accumulators; last_extra is what the codes on scan position 0 add
// to the last one.
template <u32 ColumnCount>
[[gnu::always_inline]] inline void SampleRow(const u32* down, s32 r, u32 last_extra, u32* row)
{
    AcrossPass<ColumnCount>(down, r, row);
    if (r == 3)
        row[3] += last_extra;
}

#if TAVIX_DESKTOP_SIMD
// ---- Desktop-only (SSE2) section of the Opal family. ----
// On the desktop a block's accumulators are shifted, clamped and packed four rows at a
// time: packing with signed saturation to 16 bits, then with unsigned saturation to 8,
// gives 0 below the range and 255 above it, as SampleOf does.
using RowLanes = s32 __attribute__((vector_size(16)));
using ByteLanes = char __attribute__((vector_size(16)));
using tavi::simd::HalfLanes;
using tavi::simd::WordLanes;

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
    const tavi::simd::WeightLanes k = tavi::simd::Weights();
    WordLanes at[4];
    tavi::simd::ApplyBasisLanes(k, column, at);
    // Transposed, down: by[u] holds vertical frequency u's sums at the four block columns.
    WordLanes by[4];
    tavi::simd::Transpose(at, by);
    tavi::simd::ApplyBasisLanes(k, by, acc);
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

void BlockAccumulators(u32* coef, u32 last_extra, u32* acc)
{
    WordLanes rows[4];
    AccumulatorRows(coef, last_extra, rows);
    __builtin_memcpy(acc, rows, sizeof rows);
}
// ---- End of the desktop-only section; the plain path the handheld runs: ----
#else
// The samples of a block with coefficients straight from its second pass, a row at a
// time, with no accumulator stored. On the plain path a sample is clamped only when
// some sample of the block leaves 0..255: the pass then runs again, clamping.
template <u32 ColumnCount, class Lanes>
#if defined(__arm__)
[[gnu::always_inline]] inline void PackPlain(u32* coef, u32 last_extra, u8* out, s32 line)  // one column
#else
void PackFromCoefficients(u32* coef, u32 last_extra, u8* out, s32 line)
#endif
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

#if defined(__arm__)
// ---- Handheld-only (ARM) block transform. ----
// The blocks of two to four columns in hand-written ARM code: the compiler keeps the
// basis weights and the first pass in memory and spends about a quarter of a block on
// it. Here the weights stay in registers, the first pass goes to the stack a row at a
// time and comes back with one load-multiple, and the coefficients are cleared with
// store-multiples once the block is known to be in range. A block that leaves 0..255
// is left untouched and goes through PackClamped. Measured with the ARM count, Opal
// 352x288 level 1 planar: 23.43 instructions a pixel with this code, 25.99 with the
// compiler's (a block of two columns 147 instructions against 165, of three 179
// against 244, of four 207 against 298).
//
// Registers: r0 the coefficients (through the first pass), then the ORed samples; r1
// last_extra; r2 out; r3 line; r4-r6 the weights Even, High and Low, r7 -High; r8-r12
// and lr the pass's values. The stack holds the first pass in the order the second
// pass takes its rows, then the coefficients' address and (for chroma, whose packed
// words take r1) last_extra.

// One column v of the first pass: coefficients (u, v) at scan positions P0-P3, row r's
// value stored at slot Rr * N + v.
#define OPAL_ARM_DOWN(P0, P1, P2, P3, V, N, R0, R1, R2, R3)                                                        \
    "ldr r8, [r0, #4*" #P0 "]\n\t"                                                                                 \
    "ldr r9, [r0, #4*" #P2 "]\n\t"                                                                                 \
    "ldr r10, [r0, #4*" #P1 "]\n\t"                                                                                \
    "ldr r11, [r0, #4*" #P3 "]\n\t"                                                                                \
    "add r12, r8, r9\n\t"                                                                                          \
    "sub r8, r8, r9\n\t"                                                                                           \
    "mul r9, r12, r4\n\t"  /* even0 */                                                                             \
    "mul r12, r8, r4\n\t"  /* even1 */                                                                             \
    "mul r8, r10, r5\n\t"                                                                                          \
    "mla r8, r11, r6, r8\n\t"  /* odd0 */                                                                          \
    "mul lr, r10, r6\n\t"                                                                                          \
    "mla lr, r11, r7, lr\n\t"  /* odd1 */                                                                          \
    "add r10, r9, r8\n\t"                                                                                          \
    "str r10, [sp, #4*(" #R0 "*" #N "+" #V ")]\n\t"                                                                \
    "sub r10, r9, r8\n\t"                                                                                          \
    "str r10, [sp, #4*(" #R3 "*" #N "+" #V ")]\n\t"                                                                \
    "add r10, r12, lr\n\t"                                                                                         \
    "str r10, [sp, #4*(" #R1 "*" #N "+" #V ")]\n\t"                                                                \
    "sub r10, r12, lr\n\t"                                                                                         \
    "str r10, [sp, #4*(" #R2 "*" #N "+" #V ")]\n\t"

// The first pass of N columns; the scan puts column 0 at positions 0, 2, 3, 9, column 1
// at 1, 4, 8, 10, column 2 at 5, 7, 11, 14 and column 3 at 6, 12, 13, 15.
// Luma rows go to the stack in order; chroma rows 0, 1, 3, 2, as their words take them.
#define OPAL_ARM_DOWN2(N, R0, R1, R2, R3)                                                                          \
    OPAL_ARM_DOWN(0, 2, 3, 9, 0, N, R0, R1, R2, R3) OPAL_ARM_DOWN(1, 4, 8, 10, 1, N, R0, R1, R2, R3)
#define OPAL_ARM_DOWN3(N, R0, R1, R2, R3)                                                                          \
    OPAL_ARM_DOWN2(N, R0, R1, R2, R3) OPAL_ARM_DOWN(5, 7, 11, 14, 2, N, R0, R1, R2, R3)
#define OPAL_ARM_DOWN4(N, R0, R1, R2, R3)                                                                          \
    OPAL_ARM_DOWN3(N, R0, R1, R2, R3) OPAL_ARM_DOWN(6, 12, 13, 15, 3, N, R0, R1, R2, R3)

// The second pass of a row: its first-pass values popped, its samples times 2^15 left
// in r9, r10, r12 and r11 (columns 0-3). With four columns, odd1 takes -High from r7,
// or, where r7 holds a packed word, a multiply and a subtraction.
#define OPAL_ARM_ACROSS2                                                                                           \
    "ldmia sp!, {r8, r9}\n\t"                                                                                      \
    "mul r10, r8, r4\n\t"                                                                                          \
    "mul r8, r9, r5\n\t"                                                                                           \
    "mul lr, r9, r6\n\t"                                                                                           \
    "add r9, r10, r8\n\t"                                                                                          \
    "sub r11, r10, r8\n\t"                                                                                         \
    "sub r12, r10, lr\n\t"                                                                                         \
    "add r10, r10, lr\n\t"
#define OPAL_ARM_EVEN_PAIR                                                                                         \
    "add r12, r8, r10\n\t"                                                                                         \
    "sub r8, r8, r10\n\t"                                                                                          \
    "mul r10, r12, r4\n\t"                                                                                         \
    "mul r12, r8, r4\n\t"
#define OPAL_ARM_BUTTERFLY                                                                                         \
    "add r9, r10, r8\n\t"                                                                                          \
    "sub r11, r10, r8\n\t"                                                                                         \
    "add r10, r12, lr\n\t"                                                                                         \
    "sub r12, r12, lr\n\t"
#define OPAL_ARM_ACROSS3                                                                                           \
    "ldmia sp!, {r8, r9, r10}\n\t" OPAL_ARM_EVEN_PAIR                                                              \
    "mul r8, r9, r5\n\t"                                                                                           \
    "mul lr, r9, r6\n\t" OPAL_ARM_BUTTERFLY
#define OPAL_ARM_ACROSS4                                                                                           \
    "ldmia sp!, {r8, r9, r10, r11}\n\t" OPAL_ARM_EVEN_PAIR                                                         \
    "mul r8, r9, r5\n\t"                                                                                           \
    "mla r8, r11, r6, r8\n\t"                                                                                      \
    "mul lr, r9, r6\n\t"                                                                                           \
    "mla lr, r11, r7, lr\n\t" OPAL_ARM_BUTTERFLY
#define OPAL_ARM_ACROSS4_NO_R7                                                                                     \
    "ldmia sp!, {r8, r9, r10, r11}\n\t" OPAL_ARM_EVEN_PAIR                                                         \
    "mul r8, r9, r5\n\t"                                                                                           \
    "mla r8, r11, r6, r8\n\t"                                                                                      \
    "mul lr, r9, r6\n\t"                                                                                           \
    "mul r9, r11, r5\n\t"                                                                                          \
    "sub lr, lr, r9\n\t" OPAL_ARM_BUTTERFLY

// The samples: each value shifted down to its sample and ORed into r0.
#define OPAL_ARM_SAMPLES                                                                                           \
    "mov r9, r9, asr #15\n\t"                                                                                      \
    "mov r10, r10, asr #15\n\t"                                                                                    \
    "mov r12, r12, asr #15\n\t"                                                                                    \
    "mov r11, r11, asr #15\n\t"                                                                                    \
    "orr r0, r0, r9\n\t"                                                                                           \
    "orr r0, r0, r10\n\t"                                                                                          \
    "orr r0, r0, r12\n\t"                                                                                          \
    "orr r0, r0, r11\n\t"

// A luma row: one word, stored and the place moved a line on.
#define OPAL_ARM_LUMA_ROW(ACROSS, LAST)                                                                            \
    ACROSS LAST OPAL_ARM_SAMPLES                                                                                   \
    "orr r9, r9, r10, lsl #8\n\t"                                                                                  \
    "orr r9, r9, r12, lsl #16\n\t"                                                                                 \
    "orr r9, r9, r11, lsl #24\n\t"                                                                                 \
    "str r9, [r2], r3\n\t"
#define OPAL_ARM_LUMA_LAST "add r11, r11, r1\n\t"

// Chroma rows in pairs: the first of a pair fills bytes 0 and 2 of r1 (columns 0, 1)
// and r7 (columns 2, 3), the second bytes 1 and 3; then both words go out.
#define OPAL_ARM_CHROMA_LOW(ACROSS, LAST)                                                                          \
    ACROSS LAST OPAL_ARM_SAMPLES                                                                                   \
    "orr r1, r9, r10, lsl #16\n\t"                                                                                 \
    "orr r7, r12, r11, lsl #16\n\t"
#define OPAL_ARM_CHROMA_HIGH(ACROSS)                                                                               \
    ACROSS OPAL_ARM_SAMPLES                                                                                        \
    "orr r1, r1, r9, lsl #8\n\t"                                                                                   \
    "orr r1, r1, r10, lsl #24\n\t"                                                                                 \
    "orr r7, r7, r12, lsl #8\n\t"                                                                                  \
    "orr r7, r7, r11, lsl #24\n\t"
// Row 3's last_extra, from its slot past the row still on the stack and the address.
#define OPAL_ARM_CHROMA_LAST(N)                                                                                    \
    "ldr r8, [sp, #4*(" #N "+1)]\n\t"                                                                              \
    "add r11, r11, r8\n\t"

// Before the first pass: the frame of 4 * N + 2 words, the coefficients' address in
// it, and the weights.
#define OPAL_ARM_ENTER(N)                                                                                          \
    "sub sp, sp, #4*(4*" #N "+2)\n\t"                                                                              \
    "str r0, [sp, #4*4*" #N "]\n\t"                                                                                \
    "mov r4, %[even]\n\t"                                                                                          \
    "mov r5, %[high]\n\t"                                                                                          \
    "mov r6, %[low]\n\t"                                                                                           \
    "mvn r7, %[high_less_one]\n\t"
// After the first pass.
#define OPAL_ARM_SECOND_PASS "mov r0, #0\n\t"
// After the second pass, the frame popped; the coefficients cleared when in range.
#define OPAL_ARM_LEAVE                                                                                             \
    "ldr r12, [sp], #8\n\t"                                                                                        \
    "cmp r0, #256\n\t"                                                                                             \
    "movlo r8, #0\n\t"                                                                                             \
    "movlo r9, #0\n\t"                                                                                             \
    "movlo r10, #0\n\t"                                                                                            \
    "movlo r11, #0\n\t"                                                                                            \
    "stmloia r12!, {r8, r9, r10, r11}\n\t"                                                                         \
    "stmloia r12!, {r8, r9, r10, r11}\n\t"                                                                         \
    "stmloia r12!, {r8, r9, r10, r11}\n\t"                                                                         \
    "stmloia r12!, {r8, r9, r10, r11}\n\t"

#define OPAL_ARM_LUMA(N, ACROSS)                                                                                   \
    OPAL_ARM_ENTER(N)                                                                                              \
    OPAL_ARM_DOWN##N(N, 0, 1, 2, 3)                                                                                \
    OPAL_ARM_SECOND_PASS                                                                                           \
    OPAL_ARM_LUMA_ROW(ACROSS, ) OPAL_ARM_LUMA_ROW(ACROSS, ) OPAL_ARM_LUMA_ROW(ACROSS, )                            \
    OPAL_ARM_LUMA_ROW(ACROSS, OPAL_ARM_LUMA_LAST)                                                                  \
    OPAL_ARM_LEAVE
#define OPAL_ARM_CHROMA(N, ACROSS)                                                                                 \
    OPAL_ARM_ENTER(N)                                                                                              \
    "str r1, [sp, #4*(4*" #N "+1)]\n\t"                                                                            \
    OPAL_ARM_DOWN##N(N, 0, 1, 3, 2)                                                                                \
    OPAL_ARM_SECOND_PASS                                                                                           \
    OPAL_ARM_CHROMA_LOW(ACROSS, ) OPAL_ARM_CHROMA_HIGH(ACROSS)                                                     \
    "stmia r2, {r1, r7}\n\t"                                                                                       \
    OPAL_ARM_CHROMA_LOW(ACROSS, OPAL_ARM_CHROMA_LAST(N)) OPAL_ARM_CHROMA_HIGH(ACROSS)                              \
    "add r2, r2, r3\n\t"                                                                                           \
    "stmia r2, {r1, r7}\n\t"                                                                                       \
    OPAL_ARM_LEAVE

// The block's samples stored; returns its samples ORed, above 255 when one leaves the
// range (nothing cleared then).
template <u32 ColumnCount, class Lanes>
[[gnu::always_inline]] inline u32 ArmPack(u32* coef, u32 last_extra, u8* out, s32 line)
{
    constexpr bool Luma = Lanes::SamplesLine == LumaLanes::SamplesLine;
    register u32 r0 asm("r0") = reinterpret_cast<usize>(coef);
    register u32 r1 asm("r1") = last_extra;
    register u8* r2 asm("r2") = out;
    register s32 r3 asm("r3") = line;
#define OPAL_ARM_RUN(CODE)                                                                                         \
    asm volatile(CODE                                                                                          \
                 : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3)                                                      \
                 : [even] "i"(Even), [high] "i"(High), [low] "i"(Low), [high_less_one] "i"(High - 1)           \
                 : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "lr", "cc", "memory")
    if constexpr (Luma && ColumnCount == 2)
        OPAL_ARM_RUN(OPAL_ARM_LUMA(2, OPAL_ARM_ACROSS2));
    else if constexpr (Luma && ColumnCount == 3)
        OPAL_ARM_RUN(OPAL_ARM_LUMA(3, OPAL_ARM_ACROSS3));
    else if constexpr (Luma)
        OPAL_ARM_RUN(OPAL_ARM_LUMA(4, OPAL_ARM_ACROSS4));
    else if constexpr (ColumnCount == 2)
        OPAL_ARM_RUN(OPAL_ARM_CHROMA(2, OPAL_ARM_ACROSS2));
    else if constexpr (ColumnCount == 3)
        OPAL_ARM_RUN(OPAL_ARM_CHROMA(3, OPAL_ARM_ACROSS3));
    else
        OPAL_ARM_RUN(OPAL_ARM_CHROMA(4, OPAL_ARM_ACROSS4_NO_R7));
#undef OPAL_ARM_RUN
    return r0;
}

template <class Lanes>
void PackAccumulators(const u32* acc, PackedSamples& out);

// A block out of range, rare but for frames of large escapes: its accumulators whole,
// then clamped.
template <u32 ColumnCount, class Lanes>
[[gnu::noinline]] void PackClamped(u32* coef, u32 last_extra, u8* out, s32 line)
{
    u32 acc[16];
    BlockFromCoefficients<ColumnCount>(coef, acc);
    acc[15] += last_extra;
    PackedSamples samples;
    PackAccumulators<Lanes>(acc, samples);
    Lanes::Store(out, line, samples.word);
}

// A luma block of one column: its rows' four samples alike, but for the last of row 3.
// The first pass takes the basis weights times Even, so that it gives the accumulators
// themselves. Coefficients, last_extra, out and line stay as they came, for
// PackClamped; returns the samples ORed. Measured with the ARM count, Opal 352x288
// level 1 planar: 22.96 instructions a pixel with this code, 23.10 with the compiler's.
constexpr u32 EvenEven = Even * Even, EvenHigh = Even * High, EvenLow = Even * Low;
// Below 2^16, a weight is two immediates: its high byte shifted, then its low byte.
static_assert(EvenEven < 0x10000 && EvenHigh < 0x10000 && EvenLow < 0x10000);

[[gnu::always_inline]] inline u32 ArmPackOneColumn(u32* coef, u32 last_extra, u8* out, s32 line)
{
    register u32* r0 asm("r0") = coef;
    register u32 r1 asm("r1") = last_extra;
    register u8* r2 asm("r2") = out;
    register s32 r3 asm("r3") = line;
    register u32 spread asm("r12");
    asm volatile(
        "mov r4, %[ee_high]\n\t"
        "add r4, r4, %[ee_low]\n\t"
        "mov r5, %[eh_high]\n\t"
        "add r5, r5, %[eh_low]\n\t"
        "mov r6, %[el_high]\n\t"
        "add r6, r6, %[el_low]\n\t"
        "rsb r7, r5, #0\n\t"
        "ldr r8, [r0]\n\t"
        "ldr r9, [r0, #4*3]\n\t"
        "ldr r10, [r0, #4*2]\n\t"
        "ldr r11, [r0, #4*9]\n\t"
        "add r12, r8, r9\n\t"
        "sub r8, r8, r9\n\t"
        "mul r9, r12, r4\n\t"
        "mul r12, r8, r4\n\t"
        "mul r8, r10, r5\n\t"
        "mla r8, r11, r6, r8\n\t"
        "mul lr, r10, r6\n\t"
        "mla lr, r11, r7, lr\n\t"
        "add r10, r9, r8\n\t"  // row 0
        "sub r11, r9, r8\n\t"  // row 3
        "add r9, r12, lr\n\t"  // row 1
        "sub r4, r12, lr\n\t"  // row 2
        "add r8, r11, r1\n\t"  // row 3's last
        "mov r10, r10, asr #15\n\t"
        "mov r9, r9, asr #15\n\t"
        "mov r4, r4, asr #15\n\t"
        "mov r11, r11, asr #15\n\t"
        "mov r8, r8, asr #15\n\t"
        "orr r12, r10, r9\n\t"
        "orr r12, r12, r4\n\t"
        "orr r12, r12, r11\n\t"
        "orr r12, r12, r8\n\t"
        "cmp r12, #256\n\t"
        "bhs 1f\n\t"
        "orr r10, r10, r10, lsl #8\n\t"
        "orr r10, r10, r10, lsl #16\n\t"
        "str r10, [r2]\n\t"
        "orr r9, r9, r9, lsl #8\n\t"
        "orr r9, r9, r9, lsl #16\n\t"
        "str r9, [r2, r3]\n\t"
        "add r5, r2, r3, lsl #1\n\t"
        "orr r4, r4, r4, lsl #8\n\t"
        "orr r4, r4, r4, lsl #16\n\t"
        "str r4, [r5]\n\t"
        "orr r11, r11, r11, lsl #8\n\t"  // three samples of row 3, then its last
        "orr r11, r11, r11, lsl #8\n\t"
        "orr r11, r11, r8, lsl #24\n\t"
        "str r11, [r5, r3]\n\t"
        "mov r8, #0\n\t"
        "str r8, [r0]\n\t"
        "str r8, [r0, #4*2]\n\t"
        "str r8, [r0, #4*3]\n\t"
        "str r8, [r0, #4*9]\n\t"
        "1:\n\t"
        : "=r"(spread)
        : "r"(r0), "r"(r1), "r"(r2), "r"(r3), [ee_high] "i"(EvenEven & 0xFF00), [ee_low] "i"(EvenEven & 0xFF),
          [eh_high] "i"(EvenHigh & 0xFF00), [eh_low] "i"(EvenHigh & 0xFF), [el_high] "i"(EvenLow & 0xFF00),
          [el_low] "i"(EvenLow & 0xFF)
        : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "lr", "cc", "memory");
    return spread;
}

template <u32 ColumnCount, class Lanes>
void PackFromCoefficients(u32* coef, u32 last_extra, u8* out, s32 line)
{
    if constexpr (ColumnCount == 1 && Lanes::SamplesLine == LumaLanes::SamplesLine) {
        if (ArmPackOneColumn(coef, last_extra, out, line) <= 255)
            return;
        PackClamped<ColumnCount, Lanes>(coef, last_extra, out, line);
    } else if constexpr (ColumnCount == 1) {
        PackPlain<1, Lanes>(coef, last_extra, out, line);
    } else {
        if (ArmPack<ColumnCount, Lanes>(coef, last_extra, out, line) <= 255)
            return;
        PackClamped<ColumnCount, Lanes>(coef, last_extra, out, line);
    }
}
// ---- End of the handheld-only section. ----
#endif

// The samples of a block with coefficients, to a word-aligned place `out` (see the
// lanes' Store).
using PackBuilder = void (*)(u32* coef, u32 last_extra, u8* out, s32 line);
template <class Lanes>
constexpr PackBuilder PackBuilders[4] = {
    PackFromCoefficients<1, Lanes>, PackFromCoefficients<2, Lanes>, PackFromCoefficients<3, Lanes>,
    PackFromCoefficients<4, Lanes>};

template <class Lanes>
[[gnu::always_inline]] inline void PackCoefficients(u32 column_count, u32* coef, u32 last_extra, u8* out, s32 line)
{
    PackBuilders<Lanes>[column_count - 1](coef, last_extra, out, line);
}
#endif

template <class Lanes>
void PackAccumulators(const u32* acc, PackedSamples& out)
{
    for (u32& value : out.word)
        value = 0;
#pragma GCC unroll 16
    for (s32 i = 0; i < 16; ++i)
        out.word[Lanes::Word(i >> 2, i & 3)] |= u32(SampleOf(acc[i])) << Lanes::Shift(i >> 2, i & 3);
}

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
    // the word shifted right by 8 ORs only that bit into the scan register. On the
    // desktop, the word holds above its low byte the byte offset of the position's
    // coefficient in frequency order instead, and nothing else (see AccumulatorRows).
    u32 step[8][4][2 * 16];
};
constexpr u32 EscapeWidthBytes = 16 * sizeof(u32);  // from a step word to its position's escape width

constexpr u32 ColumnBitShift = 20;  // in the scan register
constexpr u32 StepScale = 20;       // see the step words
#if TAVIX_DESKTOP_SIMD
constexpr u32 StepPlaceShift = 8;  // the desktop's coefficient offset in a step word
#else
constexpr u32 StepColumnShift = ColumnBitShift + 8;
#endif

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
#if TAVIX_DESKTOP_SIMD
                built.step[j][k][p] = (4 * FrequencyWord(u32(p))) << StepPlaceShift | (StepScale - Log2(qzz[j][k][p]));
#else
                built.step[j][k][p] = (1u << ScanV[p]) << StepColumnShift | (StepScale - Log2(qzz[j][k][p]));
#endif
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
#if TAVIX_DESKTOP_SIMD
using WindowBits = unsigned long long;
#else
using WindowBits = u32;
#endif

struct BitWindow {
    static constexpr s32 CodeBits = 17;
    static constexpr s32 HeaderBits = 13;
#if TAVIX_DESKTOP_SIMD
    // The desktop keeps the count of valid bits in the low byte: a level code's whole
    // word is subtracted from it, the length from the low byte (which holds at least a
    // code's bits, so nothing borrows from above it) and the other fields from the bits
    // above, which nothing reads.
    static constexpr s32 CountShift = 0;
    using Count = u32;
    s32 Held() const { return s32(count & 255); }
    bool Has(s32 wanted) const { return Held() >= wanted; }
#else
    // The count of valid bits is kept times 2^24: a level code's word holds its length
    // in its low byte alone, so one subtraction of the word shifted left by 24 consumes it.
    static constexpr s32 CountShift = 24;
    using Count = s32;
    s32 Held() const { return count >> CountShift; }
    bool Has(s32 wanted) const { return count >= wanted * (1 << CountShift); }
#endif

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
#if TAVIX_DESKTOP_SIMD
// Eight bytes of the band from any address (as a typedef, which lets the alignment drop).
typedef unsigned long long BandEight __attribute__((may_alias, aligned(1)));
#endif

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
#if TAVIX_DESKTOP_SIMD
    // An 8-byte load from at most fast_end - 7 ends at fast_end + 1, before `end`.
    static constexpr s32 RefillReach = 7;
#else
    static constexpr s32 RefillReach = 2;
#endif
    static constexpr s32 Smaller(s32 a, s32 b) { return a < b ? a : b; }

    bool NearAnEnd(const BitWindow& w) const { return w.next > fast_end; }
    // Whether two bytes may be taken unchecked. Read where it is needed, every time: the
    // register it would hold serves the code loop better.
    bool MayRefillFast(const BitWindow& w) const { return w.next <= __atomic_load_n(&refill_end, __ATOMIC_RELAXED); }

#if TAVIX_DESKTOP_SIMD
    // Eight bytes above the held bits, of which the whole ones that fit are counted:
    // at least 56 bits are then held.
    [[gnu::always_inline]] inline void RefillFast(BitWindow& w) const
    {
        const u32 held = u32(w.Held());
        w.bits |= *reinterpret_cast<const BandEight*>(w.next) << held;
        w.next += (63 - held) >> 3;
        w.count = (held | 56) << BitWindow::CountShift;
    }
#else
    // `next` is even here: the band's first byte after byte 0 comes alone when its
    // address is odd (AlignWindow).
    [[gnu::always_inline]] inline void RefillFast(BitWindow& w) const
    {
        w.Take(*reinterpret_cast<const BandHalf*>(w.next));
        w.next += 2;
    }
#endif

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
        if (TAVIX_DESKTOP_SIMD ? MayRefillFast(w) : !NearAnEnd(w)) {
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

// Shifts by the low byte of a word that holds other fields above it, as an ARM shift by
// a register does by itself (the low bytes used here are below 32); elsewhere the count
// is masked, which x86 does by itself. Left to itself, the compiler masks on ARM too.
#if TAVIX_DESKTOP_SIMD
// The desktop's window: a level code's low byte is its length alone, below 64.
[[gnu::always_inline]] inline WindowBits ShiftRightByLowByte(WindowBits x, u32 word) { return x >> (word & 63); }
#else
[[gnu::always_inline]] inline u32 ShiftRightByLowByte(u32 x, u32 word)
{
#if defined(__arm__)
    u32 shifted;
    asm("mov %0, %1, lsr %2" : "=r"(shifted) : "r"(x), "r"(word));
    return shifted;
#else
    return x >> (word & 31);
#endif
}
#endif
[[gnu::always_inline]] inline u32 ShiftSignedRightByLowByte(u32 x, u32 word)
{
#if defined(__arm__)
    u32 shifted;
    asm("mov %0, %1, asr %2" : "=r"(shifted) : "r"(x), "r"(word));
    return shifted;
#else
    return u32(s32(x) >> (word & 31));
#endif
}

// A level or an escaped magnitude times 2^20, times the position's step.
[[gnu::always_inline]] inline u32 Dequantised(u32 scaled, u32 step) { return ShiftSignedRightByLowByte(scaled, step); }

// Adds a coefficient to the block's scratch: on the handheld at its scan position,
// noting its horizontal frequency in the scan register; on the desktop in frequency
// order, where its step word says.
[[gnu::always_inline]] inline void AddCoefficient(CodeCursor& c, u32* coef, u32 position, u32 step, u32 value)
{
#if TAVIX_DESKTOP_SIMD
    (void)c;
    (void)position;
    At(coef, step >> StepPlaceShift) += value;
#else
    At(coef, position) += value;
    c.scan |= step >> 8;
#endif
}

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
    AddCoefficient(c, coef, position, step, value);
    return true;
}

// Sums up what the block's codes found.
[[gnu::always_inline]] inline BlockCodes FinishCodes(const CodeCursor& c, u32 last)
{
#if TAVIX_DESKTOP_SIMD
    // The desktop's transform takes every column.
    const u32 columns = 4;
#else
    const u32 columns = Decoding.column_count[(c.scan >> ColumnBitShift) & 15];
#endif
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
#if TAVIX_DESKTOP_SIMD
    // A block starts with a full window while the band allows it, so that its codes
    // seldom take the refill, a branch that the data decides. Measured in one run, Opal
    // 352x288 planar: level 1 about 5% faster so, level 7 about 3% slower.
    if (in.MayRefillFast(w))
        in.RefillFast(w);
    else if (!w.Has(BitWindow::HeaderBits))
        in.Fill(w, BitWindow::HeaderBits);
#else
    if (!w.Has(BitWindow::HeaderBits)) {
        if (in.MayRefillFast(w))
            in.RefillFast(w);
        else
            in.Fill(w, BitWindow::HeaderBits);
    }
#endif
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
#if TAVIX_DESKTOP_SIMD
    BlockAccumulators(coef, codes.PositionZeroCodes(), acc);
#else
    BlockBuilders[codes.ColumnCount() - 1](coef, acc);
    acc[15] += codes.PositionZeroCodes();
#endif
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
    PackCoefficients<Lanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), out, line);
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
            PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), luma, line);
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
            PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), luma, line);
        } else {
            PackCoefficients<LumaLanes>(codes.ColumnCount(), coef, codes.PositionZeroCodes(), BytesOf(samples),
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
