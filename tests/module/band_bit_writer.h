// The bit stream of a hand-built band, as the cameras send it: byte 0 unused, then
// bits least significant first, written by the encoders' bit writer. Each family's
// band builder adds its own fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "band-writer.h"

template <typename Builder>
class BandBitWriter {
public:
    // A field of `count` bits, its bit 0 first.
    Builder& Field(unsigned value, unsigned count)
    {
        writer_.Field(value, count);
        return Self();
    }
    // A code as written in the code list, first bit first.
    Builder& Code(const std::string& bits)
    {
        writer_.Code(bits.c_str());
        return Self();
    }
    Builder& Bit(bool set)
    {
        writer_.Bit(set);
        return Self();
    }

    // The band padded with `fill` bytes to `size` (never cut).
    std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill = 0) const
    {
        return writer_.Bytes(std::max(size, writer_.UsedBytes()), fill);
    }
    std::size_t BitCount() const { return writer_.BitCount(); }
    // Bytes that hold a written bit, byte 0 included.
    std::size_t UsedBytes() const { return writer_.UsedBytes(); }

private:
    Builder& Self() { return static_cast<Builder&>(*this); }

    tools::BandWriter writer_;
};
