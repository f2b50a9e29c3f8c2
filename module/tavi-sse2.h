// What the desktop's SSE2 paths of both families share: the 4-point pass of the
// transform on four lanes at once, and a transpose. Included only by the SSE2 path's
// files (tavi-path.h picks the path).
#pragma once

#if !defined(__SSE2__)
#error "tavi-sse2.h is the desktop's SSE2 path: it needs an x86 processor with SSE2"
#endif

#include "tavi-coefficients.h"
#include "tavix-types.h"

namespace tavi::sse2 {

using WordLanes = u32 __attribute__((vector_size(16)));
using HalfWords = u16 __attribute__((vector_size(16)));
using HalfLanes = short __attribute__((vector_size(16)));

// Each lane times a basis weight, to the low 32 bits: SSE2 has no such multiply, and
// the compiler's two 64-bit multiplies with their shuffles take seven instructions.
// The weights fit 16 bits, so with x = 2^16 xh + xl one 16-bit multiply gives the low
// halves of xl k and xh k (LowProducts), one the high half of xl k (HighHalves), and a
// shift and an add put them together. Products that are summed share the shift.
static_assert(BasisEven < 65536 && BasisHigh < 65536 && BasisLow < 65536);
[[gnu::always_inline]] inline WordLanes LowProducts(WordLanes x, HalfWords k)
{
    return reinterpret_cast<WordLanes>(reinterpret_cast<HalfWords>(x) * k);
}
[[gnu::always_inline]] inline WordLanes HighHalves(WordLanes x, HalfWords k)
{
    return reinterpret_cast<WordLanes>(
        __builtin_ia32_pmulhuw128(reinterpret_cast<HalfLanes>(x), reinterpret_cast<HalfLanes>(k)));
}
[[gnu::always_inline]] inline WordLanes Times(WordLanes x, HalfWords k)
{
    return LowProducts(x, k) + (HighHalves(x, k) << 16);
}
// x k + y j, and x k - y j.
[[gnu::always_inline]] inline WordLanes TimesPlus(WordLanes x, HalfWords k, WordLanes y, HalfWords j)
{
    return LowProducts(x, k) + LowProducts(y, j) + ((HighHalves(x, k) + HighHalves(y, j)) << 16);
}
[[gnu::always_inline]] inline WordLanes TimesMinus(WordLanes x, HalfWords k, WordLanes y, HalfWords j)
{
    return LowProducts(x, k) - LowProducts(y, j) + ((HighHalves(x, k) - HighHalves(y, j)) << 16);
}

// The basis weights in every 16-bit lane, for Times. Hidden from the compiler, which
// otherwise spells a multiply by 98 or 237 out in shifts and adds (callgrind, Opal
// 352x288 level 1 planar: 2.40M instructions a frame with them spelt out, 2.29M
// hidden; Jade 680/4 640x480 level 0 planar 8.48M and 8.25M).
struct WeightLanes {
    HalfWords even, high, low;
};
[[gnu::always_inline]] inline WeightLanes Weights()
{
    WeightLanes k{HalfWords{} + u16(BasisEven), HalfWords{} + u16(BasisHigh), HalfWords{} + u16(BasisLow)};
    asm("" : "+x"(k.even), "+x"(k.high), "+x"(k.low));
    return k;
}

// The pass on four lanes: x[f] holds frequency f, out[i] position i; `base` is added
// to every output.
[[gnu::always_inline]] inline void ApplyBasisLanes(const WeightLanes& k, const WordLanes* x, WordLanes* out,
                                                   WordLanes base = WordLanes{})
{
    const WordLanes even0 = base + Times(x[0] + x[2], k.even);
    const WordLanes even1 = base + Times(x[0] - x[2], k.even);
    const WordLanes odd0 = TimesPlus(x[1], k.high, x[3], k.low);
    const WordLanes odd1 = TimesMinus(x[1], k.low, x[3], k.high);
    out[0] = even0 + odd0;
    out[1] = even1 + odd1;
    out[2] = even1 - odd1;
    out[3] = even0 - odd0;
}

// Four rows of four lanes turned into four columns.
[[gnu::always_inline]] inline void Transpose(const WordLanes* in, WordLanes* out)
{
    const WordLanes low01 = __builtin_shufflevector(in[0], in[1], 0, 4, 1, 5);
    const WordLanes high01 = __builtin_shufflevector(in[0], in[1], 2, 6, 3, 7);
    const WordLanes low23 = __builtin_shufflevector(in[2], in[3], 0, 4, 1, 5);
    const WordLanes high23 = __builtin_shufflevector(in[2], in[3], 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

}  // namespace tavi::sse2
