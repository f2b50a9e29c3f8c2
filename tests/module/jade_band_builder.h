// Hand-built Jade and Onyx bands: fields and codes written into a bit stream the way
// the camera sends it (byte 0 unused, then bits least significant first).
#pragma once

#include "band_bit_writer.h"

class JadeBandBuilder : public BandBitWriter<JadeBandBuilder> {
public:
    // The band's 4-bit quantizer level; blocks carry a DC field of dcBits bits.
    JadeBandBuilder(unsigned level, unsigned dcBits) : dcBits_(dcBits) { Field(level, 4); }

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

private:
    unsigned dcBits_;
};
