// Reading the 24-bit BMP files the programs write (screen dumps, pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Bmp {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An empty Bmp (width 0) when the file is missing or not an uncompressed 24-bit BMP.
Bmp LoadBmp(const std::string& path);

}  // namespace testsupport
