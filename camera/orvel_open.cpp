// Opening, calibrating and closing the camera.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "orvel.h"

namespace {

constexpr int kCalibrationPasses = 6;
// The calibration goes on only while the picture is this much too dark.
constexpr int kCalibrationThreshold = 7;

// Every failure after the device node was opened ends the same way.
Orvel_Device* Abandon(Orvel_Device* device)
{
    close(device->fd);
    std::free(device);
    return nullptr;
}

bool LoadDeviceRecords(Orvel_Device* device)
{
    return ioctl(device->fd, VIDIOCGCAP, &device->capability) >= 0 &&
           ioctl(device->fd, VIDIOCGWIN, &device->window) >= 0 &&
           ioctl(device->fd, VIDIOCGPICT, &device->picture) >= 0;
}

}  // namespace

Orvel_Device* Orvel_Open(const char* path, int width, int height, int depth, int palette)
{
    std::printf("ORVEL: Allocating size for Orvel_Device\n");
    auto* device = static_cast<Orvel_Device*>(std::calloc(1, sizeof(Orvel_Device)));
    if (device == nullptr) {
        std::printf("ORVEL: Out of memory.\n");
        return nullptr;
    }

    std::printf("ORVEL: Opening %s\n", path);
    device->fd = open(path, O_RDWR);
    if (device->fd < 0) {
        const int error = errno;
        std::printf("ORVEL: Unable to open %s: %s\n", path, std::strerror(error));
        std::free(device);
        return nullptr;
    }

    std::printf("ORVEL: Checking for valid v4l device and loading values for %s\n", path);
    if (!LoadDeviceRecords(device)) {
        const int error = errno;
        std::printf("ORVEL: %s not a v4l device: %s\n", path, std::strerror(error));
        return Abandon(device);
    }

    if ((width != 0 && height != 0) || depth != 0 || palette != 0) {
        std::printf("ORVEL: Setting resolution %s\n", path);
        switch (Orvel_SetFormat(device, width, height, depth, palette)) {
        case -2:
            std::printf("ORVEL: Invalid resolution!\n");
            return Abandon(device);
        case -1:
            return Abandon(device);
        default:
            break;
        }
    }

    std::printf("ORVEL: Going to allocate data...\n");
    device->bufferSize = Orvel_FrameSize(device);
    // A zero-sized frame still gets a buffer (an allocation of 0 may be null).
    // It starts black, so that a device whose reads fail is measured as such
    // and not by what the memory held before.
    device->buffer = static_cast<std::uint8_t*>(std::calloc(device->bufferSize == 0 ? 1 : device->bufferSize, 1));
    if (device->buffer == nullptr) {
        std::printf("ORVEL: Out of memory.\n");
        return Abandon(device);
    }

    for (int pass = 1; pass <= kCalibrationPasses; ++pass) {
        Orvel_ReadFrame(device);
        std::printf("ORVEL: Recalculate brightness\n");
        if (Orvel_AdjustBrightness(device) < kCalibrationThreshold)
            break;
    }
    return device;
}

Orvel_Device* Orvel_OpenDefault()
{
    return Orvel_Open("/dev/video0", 320, 240, 24, VIDEO_PALETTE_RGB24);
}

void Orvel_Close(Orvel_Device* device)
{
    close(device->fd);
    std::free(device->buffer);
    std::free(device);
}
