// The handheld's path of the Jade and Onyx block decoder: the plain path's algorithm
// (tavi-jade-plain.h), its block decoder and row pass replaced instruction for
// instruction by ARM code, inline. Both stay inline for speed: a call to an out-of-line
// routine costs its arguments, the branch and the saving of the registers a block,
// where the block decoder has no room (Jade 680/4 320x240 level 0 planar takes 27.34
// instructions a pixel against its target of 27.47) and the row pass runs once a block
// with coefficients. Every asm here names its registers and keeps clear of the frame
// pointer, which the module is built without (-fomit-frame-pointer), so that it
// compiles at every optimisation level.
#pragma once

#if !defined(__arm__)
#error "tavi-jade-arm.h is the handheld's path: it needs an ARM processor"
#endif

#include "tavi-jade-plain.h"

namespace jade {
namespace {
namespace arm {

using plain::BandReader;
using plain::BeginPass;
using plain::EndPass;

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
// and sets `base`, every accumulator's start. plain::DecodeCodes is its twin: the same
// record in, the same coefficients, positions, start and reader out.
static_assert(__builtin_offsetof(Blocks, levels) - __builtin_offsetof(Blocks, dcBits) == 9 * 4 &&
              __builtin_offsetof(Blocks, next) - __builtin_offsetof(Blocks, dcBits) == 8 * 4);

__attribute__((always_inline)) inline u32 DecodeCodes(PassTables& pass, u32& base)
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
                   [k2] "i"(tavi::BasisLow)                                                   \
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

// The row pass and its stores in the instructions above, for the targets that name
// their layout; the plain path's for the others.
struct Rows {
    template <u32 Right, typename Target>
    static void Write(const Basis& k, u32 base, const u32 (&sums)[4][4], u32 shift, Target& out)
    {
        if constexpr (requires { Target::Layout; })
            WriteRowsInAssembly<Right, Target::Layout>(base, sums, shift, out.RowFirst(), out.RowSecond());
        else
            plain::WriteRows<Right>(k, base, sums, shift, out);
    }
    template <typename Target>
    static void Alike(u32 v0, u32 v1, u32 v2, u32 v3, Target& out)
    {
        if constexpr (requires { Target::Layout; })
            PutRowsAlike<Target::Layout>(v0, v1, v2, v3, out.RowFirst(), out.RowSecond());
        else
            plain::PutRowsAlike(v0, v1, v2, v3, out);
    }
    // All sixteen coefficients back to zero, four words a store from four registers of
    // zero.
    static void Clear(u32 (&at)[16])
    {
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
    }
    // The column pass ends before the row pass starts: interleaved, the two run out of
    // registers and spill. Measured with the ARM count: Jade 680/4 320x240 level 0
    // planar takes 33.12 instructions a pixel without it, 32.69 with it, 32.98 with it
    // for blocks of any width (level 14 planar 26.25, 26.13 and 26.48).
    template <u32 Right>
    static void SeparatePasses(u32 (&sums)[4][4])
    {
        if constexpr (Right >= 2)
            asm("" : : "r"(sums) : "memory");
    }
};

// Every sample of a block alike (a clamped sample: 0-255, or all ones for 255), stored
// by the same instructions as the row pass's.
template <typename Target>
__attribute__((always_inline)) inline void FillBlock(Target& out, u32 s)
{
    if constexpr (!requires { Target::Layout; }) {
        out.Fill(u8(s));
    } else if constexpr (Target::Layout == RowLayout::Word) {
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
}

// Decodes one block and writes it through `out`: the reader is the pass's record's.
template <typename Target>
void DecodeBlock(BandReader&, PassTables& pass, Coefficients& c, u32 shift, Target out)
{
    u32 base;
    if (const u32 used = DecodeCodes(pass, base))
        plain::WriteSamples<Rows>(c, used, base, shift, out);
    else
        FillBlock(out, Sample(base, shift));
}

using plain::AlignedLuma;
using plain::Luma;

}  // namespace arm
}  // namespace
}  // namespace jade
