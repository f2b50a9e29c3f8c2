// The camera access layer: a thin client of a Video4Linux 1 device that reads
// one frame per call into its own buffer and keeps the picture's brightness
// near mid-grey.
#pragma once

#include <cstddef>
#include <cstdint>

#include "v4l1.h"

struct Orvel_Device {
    std::int32_t fd;
    video_capability capability;
    video_window window;
    video_picture picture;
    std::uint8_t* buffer;
    // Bytes allocated for `buffer`; reads and the brightness step never go past it.
    std::size_t bufferSize;
};

// Opens and configures the device; 0 in width, height, depth or palette keeps
// the device's own setting. Returns null on any failure.
Orvel_Device* Orvel_Open(const char* path, int width, int height, int depth, int palette);
// "/dev/video0" at 320x240, 24-bit RGB.
Orvel_Device* Orvel_OpenDefault();
// 0 done, -1 the device refused a setting, -2 size outside the device's limits.
int Orvel_SetFormat(Orvel_Device* device, int width, int height, int depth, int palette);
// One blocking read into the buffer; returns what read returned.
int Orvel_ReadFrame(Orvel_Device* device);
// One brightness-correction step from the buffer's contents; returns the step r.
int Orvel_AdjustBrightness(Orvel_Device* device);
void Orvel_PrintInfo(Orvel_Device* device);
void Orvel_Close(Orvel_Device* device);

// Bytes of one frame in the handle's present window and picture format.
std::size_t Orvel_FrameSize(const Orvel_Device* device);
