// Runs of camera pixels (3 bytes b0, b1, b2 each) turned into screen words,
// four pixels at a time from three whole words.
//
// The handheld's processor loads a word as cheaply as a byte and has no
// byte-swap or SIMD, but every data instruction may shift or rotate one
// operand for free. Four pixels fill exactly three little-endian words
//     w0 = [p0.b0 p0.b1 p0.b2 p1.b0]
//     w1 = [p1.b1 p1.b2 p2.b0 p2.b1]
//     w2 = [p2.b2 p3.b0 p3.b1 p3.b2]
// (first byte lowest), so a screen word comes from one or two words with a
// few masks and shifts instead of three byte loads.
#pragma once

#include <bit>
#include <cstdint>

namespace pixels {

// Three words of a camera row: bytes read in memory order, as the handheld's
// little-endian loads see them.
struct Words {
    std::uint32_t w0, w1, w2;
};
// Four screen words.
struct Quad {
    std::uint32_t p0, p1, p2, p3;
};

// The handheld's instructions take a second register shifted for free, but an
// immediate only unshifted: held in a register, a mask and a shift cost one
// instruction instead of two.
//
// Hides a value from the optimiser, so that it stays in a register: the
// optimiser would otherwise fold a mask back into immediates, or address
// several tables from one register plus offsets.
template <typename T>
T Held(T value)
{
    asm("" : "+r"(value));
    return value;
}

struct Masks {
    std::uint32_t outer;  // bytes 0 and 2
    std::uint32_t byte0, byte1, byte2;

    static Masks InRegisters() { return {Held(0x00FF00FFu), Held(0x000000FFu), Held(0x0000FF00u), Held(0x00FF0000u)}; }
};

// Lets a camera row, kept as bytes, be read a word at a time.
using AliasedWord [[gnu::may_alias]] = std::uint32_t;

constexpr bool kWordsWork = std::endian::native == std::endian::little;

// The camera pixels in their natural colours, b0 << 16 | b1 << 8 | b2: the
// outer bytes trade places (a rotation of bytes 0 and 2 by 16 bits), the
// middle one stays.
struct Natural {
    static std::uint32_t Pixel(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]; }
    static Quad Group(Words w, Masks m)
    {
        return {std::rotr(w.w0 & m.outer, 16) | (w.w0 & m.byte1),
                std::rotr((w.w1 << 8 & m.outer) | w.w0 >> 24, 16) | (w.w1 << 8 & m.byte1),
                (w.w1 & 0x00FF0000u) | (w.w1 >> 16 & m.byte1) | (w.w2 & 0x000000FFu),
                std::rotr(w.w2 >> 8 & m.outer, 16) | (w.w2 >> 8 & m.byte1)};
    }
};

#if defined(__arm__) && !defined(__thumb__)
// The handheld's processor, in ARM state, loads three words and stores four
// with one instruction each (ldm, stm), stepping the pointer in the same
// instruction. They fill and empty registers in ascending order of their
// numbers, which the compiler does not promise for ordinary variables, so the
// registers are named here.
inline Words LoadWords(const AliasedWord*& words)
{
    register std::uint32_t w0 asm("r4");
    register std::uint32_t w1 asm("r5");
    register std::uint32_t w2 asm("r6");
    asm("ldmia %[words]!, {%[w0], %[w1], %[w2]}"
        : [w0] "=r"(w0), [w1] "=r"(w1), [w2] "=r"(w2), [words] "+r"(words)
        : "m"(*(const AliasedWord(*)[3])words));
    return {w0, w1, w2};
}
inline void StoreQuad(std::uint32_t* __restrict& target, Quad q)
{
    register std::uint32_t p0 asm("r7") = q.p0;
    register std::uint32_t p1 asm("r8") = q.p1;
    register std::uint32_t p2 asm("r9") = q.p2;
    register std::uint32_t p3 asm("r10") = q.p3;
    asm volatile("stmia %[target]!, {%[p0], %[p1], %[p2], %[p3]}"
                 : [target] "+r"(target), "=m"(*(std::uint32_t(*)[4])target)
                 : [p0] "r"(p0), [p1] "r"(p1), [p2] "r"(p2), [p3] "r"(p3));
}
#define ORVEL_PIXELS_RUN [[gnu::noinline]]
#else
#define ORVEL_PIXELS_RUN
inline Words LoadWords(const AliasedWord*& words)
{
    const Words w{words[0], words[1], words[2]};
    words += 3;
    return w;
}
inline void StoreQuad(std::uint32_t* __restrict& target, Quad q)
{
    target[0] = q.p0;
    target[1] = q.p1;
    target[2] = q.p2;
    target[3] = q.p3;
    target += 4;
}
#endif

// Converts `count` pixels from `source` to `target` with `form`'s Pixel (one
// pixel's bytes) and Group (four pixels from three words). Pixels before the
// first word boundary of the source and after the last whole group go one by one.
// On the handheld never inlined: its caller's values would leave the groups
// fewer of the processor's registers.
template <typename Form>
ORVEL_PIXELS_RUN void ConvertRun(const std::uint8_t* __restrict source, std::uint32_t* __restrict target, int count, Form form = {})
{
    if constexpr (kWordsWork) {
        while (count > 0 && (reinterpret_cast<std::uintptr_t>(source) & 3) != 0) {
            *target++ = form.Pixel(source);
            source += 3;
            --count;
        }
        const Masks masks = Masks::InRegisters();
        const auto* words = reinterpret_cast<const AliasedWord*>(source);
        auto group = [&] { StoreQuad(target, form.Group(LoadWords(words), masks)); };
        // Four groups a pass share the loop's own instructions. The empty
        // statements between them keep the compiler from interleaving them,
        // which would need more registers than the handheld's processor has.
        for (; count >= 16; count -= 16) {
            group();
            asm volatile("");
            group();
            asm volatile("");
            group();
            asm volatile("");
            group();
        }
        for (; count >= 4; count -= 4)
            group();
        source = reinterpret_cast<const std::uint8_t*>(words);
    }
    for (; count > 0; --count, source += 3)
        *target++ = form.Pixel(source);
}

}  // namespace pixels
