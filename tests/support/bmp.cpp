/*
 * Reads a whole file and decodes an uncompressed 24-bit BMP into a Bmp of 0x00RRGGBB pixels stored
 * top row first; any header or size it cannot take yields the empty Bmp.
 */
#include "bmp.h"

#include <cstdlib>

#include "capture.h"

namespace testsupport {

namespace {

// Assembles `size` bytes little-endian from the last byte down: bytes 01 02 03 give 0x030201, so a
// pixel stored blue, green, red comes out 0x00RRGGBB.
std::uint32_t Little(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

Bmp LoadBmp(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    Bmp bmp;
    // 54 bytes hold both headers; the 4 bytes at 30 are the compression, which must be 0.
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || Little(bytes, 30, 4) != 0)
        return bmp;
    const std::uint32_t offset = Little(bytes, 10, 4);
    const int width = static_cast<int>(Little(bytes, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(Little(bytes, 22, 4));
    const int height = std::abs(rawHeight);
    const int bits = static_cast<int>(Little(bytes, 28, 2));
    // Rows are padded to a multiple of 4 bytes: width 5 takes 15 bytes, stored as 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // Also refuses a file whose pixel rows would run past its end.
    if (bits != 24 || width <= 0 || offset + rowBytes * static_cast<std::size_t>(height) > bytes.size())
        return bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitsPerPixel = bits;
    bmp.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int stored = rawHeight > 0 ? height - 1 - y : y;  // bottom-up unless the height is negative
        const std::size_t row = offset + rowBytes * static_cast<std::size_t>(stored);
        for (int x = 0; x < width; ++x)
            bmp.pixels[static_cast<std::size_t>(y) * width + x] = Little(bytes, row + static_cast<std::size_t>(x) * 3, 3);
    }
    return bmp;
}

}  // namespace testsupport
