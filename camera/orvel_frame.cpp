// Reading frames and the brightness step that follows each one.
#include <algorithm>
#include <cstdint>

#include <sys/ioctl.h>
#include <unistd.h>

#include "orvel.h"

namespace {

constexpr std::int64_t kTargetMean = 128;
constexpr std::int64_t kBrightnessUnit = 256;

}  // namespace

int Orvel_ReadFrame(Orvel_Device* device)
{
    // A format changed after open may describe larger frames than the buffer holds.
    const std::size_t count = std::min(Orvel_FrameSize(device), device->bufferSize);
    return static_cast<int>(read(device->fd, device->buffer, count));
}

int Orvel_AdjustBrightness(Orvel_Device* device)
{
    // The step counts three bytes per pixel whatever the format; it measures
    // only what the buffer holds.
    const std::uint64_t wanted = std::uint64_t{device->window.width} * device->window.height * 3;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, device->bufferSize));
    if (n == 0)
        return 0;  // nothing to measure: leave the device alone

    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += device->buffer[i];
    const auto mean = static_cast<std::int64_t>(sum / n);
    const auto r = static_cast<int>((kTargetMean - mean) / 3);  // truncates toward zero

    if (r <= 2) {
        // Saturate at the ends of the 16-bit range: a dark picture must not
        // wrap round to full brightness, nor a bright one to black.
        const std::int64_t brightness = std::clamp<std::int64_t>(
            device->picture.brightness + std::int64_t{r} * kBrightnessUnit, 0, 0xFFFF);
        device->picture.brightness = static_cast<std::uint16_t>(brightness);
        ioctl(device->fd, VIDIOCSPICT, &device->picture);
    }
    return r;
}
