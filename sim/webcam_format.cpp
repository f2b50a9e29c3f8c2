#include "webcam_format.h"

#include <algorithm>

namespace sim {

std::optional<WebcamGeometry> UsableRgbFormat(const v4l2::pix_format& pix)
{
    if (pix.pixelformat != v4l2::kPixelRgb24 || pix.width == 0 || pix.height == 0)
        return std::nullopt;
    // In 64 bits: a width near the 32-bit limit must not wrap its line into a short one.
    if (pix.bytesperline < std::uint64_t(pix.width) * 3)
        return std::nullopt;
    const std::uint64_t frame = std::max<std::uint64_t>(pix.sizeimage, std::uint64_t(pix.bytesperline) * pix.height);
    if (frame > UINT32_MAX)
        return std::nullopt;
    return WebcamGeometry{pix.width, pix.height, pix.bytesperline, static_cast<std::uint32_t>(frame)};
}

}  // namespace sim
