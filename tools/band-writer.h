// What the band encoders share: a bit writer in the order the module's band readers
// take bits (least significant bit of each byte first, byte 0 of a band never read),
// the coded coefficients of a block (the Opal, Jade and Onyx bands use the same AC
// codes and escapes), and the choice of one coding per block that fits a band's bits.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "tavi-opal-format.h"
#include "tavix-types.h"

namespace tools {

// The one bit writer of bands: the encoders' and the tests' hand-built bands.
class BandWriter {
public:
    // A field of `count` bits, its bit 0 first.
    void Field(u32 value, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    // A code written first bit first, as "0110".
    void Code(const char* bits)
    {
        for (; *bits; ++bits)
            Bit(*bits == '1');
    }
    void Bit(bool set)
    {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (set)
            bytes_.back() |= u8(1u << (bits_ % 8));
        ++bits_;
    }
    // Byte 0 and the bytes that hold the written bits.
    std::size_t UsedBytes() const { return bytes_.size(); }
    // Bits written, counting the 8 of byte 0.
    std::size_t BitCount() const { return bits_; }
    // The band, cut or padded with `fill` bytes to `size`.
    std::vector<u8> Bytes(std::size_t size, u8 fill = 0) const
    {
        std::vector<u8> bytes = bytes_;
        bytes.resize(size, fill);
        return bytes;
    }

private:
    std::vector<u8> bytes_{0};  // byte 0 is never read
    std::size_t bits_ = 8;
};

// One coded coefficient: a level code, or an escape with its zero run and its
// sign-magnitude field of `width` magnitude bits.
struct Token {
    const opal::Code* code = nullptr;  // null for an escape
    u32 zero_run = 0;
    u32 width = 0;
    u32 field = 0;

    u32 Bits() const { return code ? opal::CodeLength(code->bits) : u32(opal::EscapeFixedBits) + width; }
};

// A block's coding: flat (the DC alone) or the DC, a selector of the step table (the
// Opal selector, the Jade block type) and the coefficients; its size and its squared
// error against the picture.
struct BlockCoding {
    bool flat = true;
    u32 selector = 0;
    u32 dc = 0;
    std::vector<Token> tokens;
    u32 bits = 0;
    double error = 0;
};

// The coefficients and the end-of-block code.
inline void WriteTokens(BandWriter& out, const std::vector<Token>& tokens)
{
    for (const Token& token : tokens) {
        if (token.code) {
            out.Code(token.code->bits);
            continue;
        }
        out.Code("111");
        out.Field(token.zero_run, opal::EscapeRunBits);
        out.Field(token.field, token.width + 1);
    }
    out.Code("00");
}

// Picks for every block the coding that costs least in error plus lambda times bits, raising lambda until the band's
// header and blocks fit `capacity` bits; fewer bits break a tie.
inline std::vector<const BlockCoding*> ChooseCodings(const std::vector<std::vector<BlockCoding>>& candidates,
                                                    u32 header_bits, u32 capacity)
{
    std::vector<const BlockCoding*> chosen(candidates.size());
    for (double lambda = 0;; lambda = lambda == 0 ? 0.25 : lambda * 1.5) {
        u32 bits = header_bits;
        for (std::size_t block = 0; block < candidates.size(); ++block) {
            double best = std::numeric_limits<double>::infinity();
            for (const BlockCoding& coding : candidates[block]) {
                const double cost = coding.error + lambda * coding.bits;
                if (cost < best || (cost == best && chosen[block] && coding.bits < chosen[block]->bits)) {
                    best = cost;
                    chosen[block] = &coding;
                }
            }
            bits += chosen[block]->bits;
        }
        if (bits <= capacity || lambda > 1e12)
            return chosen;
    }
}

}  // namespace tools
