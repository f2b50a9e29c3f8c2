// An encoder of the Opal band format: turns a 352-wide YUV 4:2:0 picture into
// compressed bands that the module decodes back into a likeness of it. It makes
// test vectors, demo data and benchmark input.
#pragma once

#include <vector>

#include "yuv-picture.h"

namespace tools {

struct OpalEncoding {
    int level = 2;         // the band quantiser level j, 0 (finest) to 7
    int camera_param = 0;  // the camera the bands are for: it sets the byte budget
    int bandlength = 0;    // bytes per band; 0 for the budget
};

int BandLength(const OpalEncoding& encoding);

// One compressed frame: (height + 3) / 4 bands of BandLength bytes. The picture must be
// 352 samples wide.
std::vector<u8> EncodeOpalFrame(const YuvPicture& picture, const OpalEncoding& encoding);

}  // namespace tools
