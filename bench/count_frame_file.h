// The frame file of the decoders' instruction counts: the count drivers encode the
// test picture into it (encoding runs apart from the counted runs: single-stepped it
// would take minutes), and the module's ARM program decodes it with the shipped
// object. A header of seven 32-bit words, then the bands. Freestanding.
#pragma once

#include "tavix-types.h"

struct CountFrameHeader {
    s32 type;
    s32 cameraParam;  // Opal
    s32 modeByte;     // Jade and Onyx: mode_bytes[2]
    s32 flags;        // the decompress flags: the output layout
    s32 width;
    s32 height;
    s32 bandlength;
};
static_assert(sizeof(CountFrameHeader) == 7 * 4);
