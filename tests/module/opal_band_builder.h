// Hand-built Opal bands: fields and codes written into a bit stream the way the
// camera sends it (byte 0 unused, then bits least significant first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OpalBandBuilder {
public:
    explicit OpalBandBuilder(unsigned level) { Field(level, 3); }

    // A field of `count` bits, its bit 0 first.
    OpalBandBuilder& Field(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Bit((value >> i) & 1);
        return *this;
    }
    // A code as written in the code list, first bit first.
    OpalBandBuilder& Code(const std::string& bits)
    {
        for (const char bit : bits)
            Bit(bit == '1');
        return *this;
    }
    OpalBandBuilder& Header(unsigned dc, unsigned selector = 0) { return Field(selector, 2).Field(dc, 9); }
    OpalBandBuilder& Flat(unsigned dc) { return Header(dc).Code("00"); }
    OpalBandBuilder& Flats(int count, unsigned dc)
    {
        for (int i = 0; i < count; ++i)
            Flat(dc);
        return *this;
    }
    // The escape code, its zero run, then `width` magnitude bits and the sign bit.
    OpalBandBuilder& Escape(unsigned zeroRun, unsigned width, unsigned field)
    {
        return Code("111").Field(zeroRun, 4).Field(field, width + 1);
    }
    OpalBandBuilder& End() { return Code("00"); }

    // The band padded with zeros, which read as flat black blocks.
    std::vector<std::uint8_t> Bytes(std::size_t size = 1024) const
    {
        std::vector<std::uint8_t> bytes = bytes_;
        bytes.resize(std::max(size, bytes.size()), 0);
        return bytes;
    }
    std::size_t BitCount() const { return bits_; }

private:
    void Bit(bool set)
    {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (set)
            bytes_.back() |= std::uint8_t(1u << (bits_ % 8));
        ++bits_;
    }

    std::vector<std::uint8_t> bytes_{0};  // byte 0 is never read
    std::size_t bits_ = 8;
};
