// Hand-built Opal bands: fields and codes written into a bit stream the way the
// camera sends it (byte 0 unused, then bits least significant first).
#pragma once

#include "band_bit_writer.h"

class OpalBandBuilder : public BandBitWriter<OpalBandBuilder> {
public:
    explicit OpalBandBuilder(unsigned level) { Field(level, 3); }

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
    std::vector<std::uint8_t> Bytes(std::size_t size = 1024) const { return BandBitWriter::Bytes(size); }
};
