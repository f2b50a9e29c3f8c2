// Capture size, depth and palette.
#include <cstdint>
#include <limits>

#include <sys/ioctl.h>

#include "orvel.h"

namespace {

bool WithinLimits(const video_capability& cap, int width, int height)
{
    return width <= cap.maxwidth && width >= cap.minwidth && height <= cap.maxheight && height >= cap.minheight;
}

}  // namespace

int Orvel_SetFormat(Orvel_Device* device, int width, int height, int depth, int palette)
{
    if (width != 0 && height != 0) {
        if (!WithinLimits(device->capability, width, height))
            return -2;
        device->window.width = static_cast<std::uint32_t>(width);
        device->window.height = static_cast<std::uint32_t>(height);
        device->window.flags = 0;
        if (ioctl(device->fd, VIDIOCSWIN, &device->window) < 0) {
            // Show the device's actual window again.
            ioctl(device->fd, VIDIOCGWIN, &device->window);
            return -1;
        }
    }

    if (depth == 0 && palette == 0)
        return 0;
    if (depth != 0)
        device->picture.depth = static_cast<std::uint16_t>(depth);
    if (palette != 0)
        device->picture.palette = static_cast<std::uint16_t>(palette);
    if (ioctl(device->fd, VIDIOCSPICT, &device->picture) < 0) {
        ioctl(device->fd, VIDIOCGPICT, &device->picture);
        return -1;
    }
    return 0;
}

std::size_t Orvel_FrameSize(const Orvel_Device* device)
{
    // A window the device reports can be anything; a size that does not fit
    // saturates, so that its allocation fails instead of coming out small.
    const std::uint64_t pixels = std::uint64_t{device->window.width} * device->window.height;
    const std::uint64_t depth = device->picture.depth;
    if (depth != 0 && pixels > std::numeric_limits<std::uint64_t>::max() / depth)
        return std::numeric_limits<std::size_t>::max();
    const std::uint64_t bytes = pixels * depth / 8;
    if (bytes > std::numeric_limits<std::size_t>::max())
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(bytes);
}
