// What a webcam answers when it is asked for RGB24 frames, checked before a frame is
// read into a buffer of the size it states: a webcam, or the library in front of it,
// may answer anything.
#pragma once

#include <cstdint>
#include <optional>

#include "v4l2_abi.h"

namespace sim {

struct WebcamGeometry {
    std::uint32_t width, height;
    std::uint32_t bytesPerLine;
    std::uint32_t frameBytes;  // what one read may bring: at least the lines, as the webcam states
};

// The geometry of RGB24 frames whose every line holds its pixels (3 bytes each) and
// whose frame holds its lines; none for any other answer, sizes that overflow included.
std::optional<WebcamGeometry> UsableRgbFormat(const v4l2::pix_format& pix);

}  // namespace sim
