/*
 * Crops the source to its largest centred part with the target's shape, then fills the target from
 * that part by taking the nearest pixel, three bytes per pixel.
 */
#include "picture_fit.h"

namespace sim {

void FitPicture(const std::uint8_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                std::size_t bytesPerLine, std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t partWidth = sourceWidth, partHeight = sourceHeight;
    // Shapes are compared by cross-multiplying in 64 bits. For 640x480 into 320x320, 640*320 >
    // 480*320, so partWidth becomes 480*320/320 = 480 and left = (640-480)/2 = 80.
    if (std::uint64_t(sourceWidth) * height > std::uint64_t(sourceHeight) * width)
        partWidth = static_cast<std::uint32_t>(std::uint64_t(sourceHeight) * width / height);
    else
        partHeight = static_cast<std::uint32_t>(std::uint64_t(sourceWidth) * height / width);
    const std::uint32_t left = (sourceWidth - partWidth) / 2, top = (sourceHeight - partHeight) / 2;
    out.resize(std::size_t(width) * height * 3);
    std::uint8_t* pixel = out.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = source + std::size_t(top + std::uint64_t(y) * partHeight / height) * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x, pixel += 3) {
            const std::uint8_t* from = line + std::size_t(left + std::uint64_t(x) * partWidth / width) * 3;
            pixel[0] = from[0], pixel[1] = from[1], pixel[2] = from[2];
        }
    }
}

}  // namespace sim
