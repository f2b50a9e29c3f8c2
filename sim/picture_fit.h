// A webcam's picture brought to the size a program asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// Fills `out` with `width` x `height` RGB24 pixels from the `sourceWidth` x
// `sourceHeight` RGB24 picture at `source` (lines `bytesPerLine` apart): the
// largest centred part of the source with the asked shape, reduced or
// enlarged by taking the nearest pixel.
void FitPicture(const std::uint8_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                std::size_t bytesPerLine, std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height);

}  // namespace sim
