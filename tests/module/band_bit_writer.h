// The bit stream of a hand-built band, as the cameras send it: byte 0 unused, then
// bits least significant first. Each family's band builder adds its own fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

template <typename Builder>
class BandBitWriter {
public:
    // A field of `count` bits, its bit 0 first.
    Builder& Field(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Bit((value >> i) & 1);
        return Self();
    }
    // A code as written in the code list, first bit first.
    Builder& Code(const std::string& bits)
    {
        for (const char bit : bits)
            Bit(bit == '1');
        return Self();
    }
    Builder& Bit(bool set)
    {
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (set)
            bytes_.back() |= std::uint8_t(1u << (bits_ % 8));
        ++bits_;
        return Self();
    }

    // The band padded with `fill` bytes to `size`.
    std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill = 0) const
    {
        std::vector<std::uint8_t> bytes = bytes_;
        bytes.resize(std::max(size, bytes.size()), fill);
        return bytes;
    }
    std::size_t BitCount() const { return bits_; }
    // Bytes that hold a written bit, byte 0 included.
    std::size_t UsedBytes() const { return bytes_.size(); }

private:
    Builder& Self() { return static_cast<Builder&>(*this); }

    std::vector<std::uint8_t> bytes_{0};  // byte 0 is never read
    std::size_t bits_ = 8;
};
