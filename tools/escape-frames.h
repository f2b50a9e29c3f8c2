// Frames of the most expensive kind the band formats allow: every block of every band
// carries escaped coefficients until the band's bytes are used up. They time the
// decoders' worst case beside frames of natural content.
#pragma once

#include <vector>

#include "jade-encoder.h"
#include "tavi-jade.h"
#include "tavix-types.h"

namespace tools {

// An Opal frame of `bands` bands for a camera of `camera_param`, each band its byte
// budget long: level 7 and selector 0, whose escapes are the shortest (8 bits), so a
// band holds as many as its budget allows after the headers of all 132 blocks. Every
// block's DC lies above the sample range, so every block is clamped.
std::vector<u8> EscapeOpalFrame(int camera_param, int bands);

// A Jade or Onyx frame for YUV 4:2:0 output, (height + 3) / 4 bands of `bandlength`
// bytes: quantizer level 0, each pass's block type the one with the narrowest
// escapes, and each block's share of the band filled with escapes that step over the
// positions without a magnitude width.
JadeFrame EscapeJadeFrame(const jade_table& table, int width, int height, int bandlength);

}  // namespace tools
