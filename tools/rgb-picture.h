// Colour pictures made from the decoders' output frames, for people to look at:
// YUV 4:2:0 (planar or interleaved) through the BT.601 conversion, raw Bayer through a
// bilinear demosaic.
#pragma once

#include <cstddef>
#include <vector>

#include "tavix-types.h"

namespace tools {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<u8> rgb;  // red, green, blue bytes, line after line
};

enum class FrameForm { Planar, Interleaved, Bayer };

// A whole output frame of width x height pixels in the given form, `size` bytes long
// (samples past them read as mid-grey chroma or black).
RgbPicture RgbFromFrame(const u8* frame, std::size_t size, int width, int height, FrameForm form);

}  // namespace tools
