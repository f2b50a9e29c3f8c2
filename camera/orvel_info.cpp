// Diagnostic print of the device's present format.
#include <cstdio>

#include <sys/ioctl.h>

#include "orvel.h"

// Reads the window and picture back from the device before printing, so the figures are the
// device's present ones. The handle's records are overwritten too, so later Orvel_FrameSize and
// Orvel_ReadFrame use the refreshed values.
void Orvel_PrintInfo(Orvel_Device* device)
{
    ioctl(device->fd, VIDIOCGWIN, &device->window);
    ioctl(device->fd, VIDIOCGPICT, &device->picture);

    std::puts("\nORVEL: ----------------------");
    std::printf("ORVEL: Max width: %d\nORVEL: Max height: %d\n", device->capability.maxwidth,
                device->capability.maxheight);
    std::printf("ORVEL: Current width: %d\nORVEL: Current height: %d\n", static_cast<int>(device->window.width),
                static_cast<int>(device->window.height));
    std::printf("ORVEL: Current depth: %d\nORVEL: Current palette: %d\n", device->picture.depth,
                device->picture.palette);
    std::printf("ORVEL: ------------------------\n\n");
}
