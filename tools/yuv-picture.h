// A picture in YUV 4:2:0 as the Opal camera sends it, and the files it comes from:
// binary PPM (P6) or raw planar YUV 4:2:0 frames.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavix-types.h"

namespace tools {

struct YuvPicture {
    int width = 0;
    int height = 0;
    std::vector<u8> y;  // width x height
    std::vector<u8> u;  // width/2 x (height+1)/2
    std::vector<u8> v;

    YuvPicture() = default;
    YuvPicture(int w, int h);
    int ChromaWidth() const { return width / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    // Samples beyond the last line repeat it.
    u8 Luma(int x, int line) const;
    u8 Chroma(const std::vector<u8>& plane, int x, int line) const;
};

// Full-range conversion of 8-bit RGB, chroma averaged over 2x2 pixels.
YuvPicture FromRgb(int width, int height, const std::vector<u8>& rgb);

// The largest picture side read from a file.
inline constexpr int MaxPictureSide = 8192;

// A binary PPM (P6) with 8-bit samples, 2 to MaxPictureSide wide and 1 to MaxPictureSide
// high; none for anything else.
std::optional<YuvPicture> ParsePpm(const std::vector<u8>& bytes);
// Bytes of one raw YUV 4:2:0 frame of that size.
std::size_t YuvFrameBytes(int width, int height);
// Every whole raw YUV 4:2:0 frame of that size in the bytes.
std::vector<YuvPicture> YuvFramesFrom(const std::vector<u8>& bytes, int width, int height);

// Peak signal-to-noise ratio in dB of two planes of equal size.
double Psnr(const std::vector<u8>& reference, const std::vector<u8>& decoded);

}  // namespace tools
