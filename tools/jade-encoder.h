// An encoder of the Jade and Onyx band format: turns a picture into compressed
// bands that the module decodes back into a likeness of it, as YUV 4:2:0 (planar or
// interleaved output) or as a raw Bayer mosaic. The camera's decoding table, built by
// the module's own set-up for the chosen type and mode byte (the host must have loaded
// the module), tells it each position's shift and what every level code and escape is
// worth.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tavi-jade.h"
#include "yuv-picture.h"

namespace tools {

struct JadeEncoding {
    int type = 680;      // a Jade (675, 680, 690) or Onyx (720, 730, 740, 750) camera type
    int mode_byte = 4;   // byte 2 of the camera's mode bytes: DC width and compression index
    int level = 0;       // the band quantizer level, 0 to 15
    int bandlength = 0;  // bytes per band; 0: the fewest that hold every band
};

// One raw Bayer picture, one byte per pixel: green where row plus column is even, red
// at the other columns of even rows and blue at the other columns of odd rows.
struct BayerMosaic {
    int width = 0;
    int height = 0;
    std::vector<u8> samples;  // width x height

    u8 At(int x, int line) const;  // lines beyond the last repeat it
};

BayerMosaic MosaicFromPicture(const YuvPicture& picture);

// The decoding table the module builds when a camera of the type opens with the mode
// byte: through the host and the module it loaded, as a camera's work table
// (jade-module-table.cpp). Null when the module has no Jade or Onyx record for the type.
std::unique_ptr<jade_table> ModuleJadeTable(const JadeEncoding& encoding);

struct JadeFrame {
    int bandlength = 0;
    std::vector<u8> bytes;  // (height + 3) / 4 bands of bandlength bytes
};

// The picture's width must be a positive multiple of 16. With a bandlength too small
// for a band's cheapest coding, its codes are cut off at the band's end. None when the
// type is not one the module builds a Jade or Onyx table for.
std::optional<JadeFrame> EncodeJadeFrame(const YuvPicture& picture, const JadeEncoding& encoding);
std::optional<JadeFrame> EncodeJadeFrame(const BayerMosaic& mosaic, const JadeEncoding& encoding);

// The same bands, each padded with zero bytes to a longer band length.
JadeFrame WithBandLength(const JadeFrame& frame, int bandlength);

}  // namespace tools
