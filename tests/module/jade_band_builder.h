// Hand-built Jade and Onyx bands: fields and codes written into a bit stream the way
// the camera sends it (byte 0 unused, then bits least significant first).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class JadeBandBuilder {
public:
    // The band's 4-bit quantizer level; blocks carry a DC field of dcBits bits.
    JadeBandBuilder(unsigned level, unsigned dcBits) : dcBits_(dcBits) { Field(level, 4); }

    // A field of `count` bits, its bit 0 first.
    JadeBandBuilder& Field(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Bit((value >> i) & 1);
        return *this;
    }
    // A code as written in the code list, first bit first.
    JadeBandBuilder& Code(const std::string& bits)
    {
        for (const char bit : bits)
            Bit(bit == '1');
        return *this;
    }
    JadeBandBuilder& Flat(unsigned dc) { return Field(dc, dcBits_).Code("00"); }
    JadeBandBuilder& Flats(int count, unsigned dc)
    {
        for (int i = 0; i < count; ++i)
            Flat(dc);
        return *this;
    }
    // A block with AC codes: its DC and its type (2-7), whose bit 2 comes first.
    JadeBandBuilder& Block(unsigned dc, unsigned type)
    {
        return Field(dc, dcBits_).Bit(type & 4).Bit(type & 2).Bit(type & 1);
    }
    // The escape code, its run field, `width` magnitude bits and the sign bit.
    JadeBandBuilder& Escape(unsigned run, unsigned width, unsigned magnitude, bool negative)
    {
        return Code("111").Field(run, 4).Field(magnitude, width).Bit(negative);
    }
    JadeBandBuilder& End() { return Code("00"); }

    // The band padded with `fill` bytes to `size`.
    std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill = 0) const
    {
        std::vector<std::uint8_t> bytes = bytes_;
        bytes.resize(std::max(size, bytes.size()), fill);
        return bytes;
    }
    // Bytes that hold a written bit, byte 0 included.
    std::size_t UsedBytes() const { return bytes_.size(); }

    JadeBandBuilder& Bit(bool set)
    {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (set)
            bytes_.back() |= std::uint8_t(1u << (bits_ % 8));
        ++bits_;
        return *this;
    }

private:
    unsigned dcBits_;
    std::vector<std::uint8_t> bytes_{0};  // byte 0 is never read
    std::size_t bits_ = 8;
};
