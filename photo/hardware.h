// The handheld's battery reading, the card's free space and the indicator
// LED switched while a picture is saved.
#pragma once

#include <cstdint>

#include <sys/stat.h>

// Sets batteryLevel from "/dev/batt" (0 when there is no reading).
void ReadBatteryLevel();
// Sets freePictures from the free space of the card at "/mnt/sd" (999999 without a card).
void UpdateFreePictures();
// Opens "/dev/mem" and maps the I/O register window; ledWindow stays MAP_FAILED when that fails.
void OpenLedWindow();
// Releases the register window.
void CloseLedWindow();
// Drive the LED line low for the save, and high again afterwards.
void LedSaveStart();
void LedSaveEnd();

// True for the kernel's memory device (character device 1:1), which builds
// for other machines than the handheld never map.
bool IsKernelMemoryDevice(const struct stat& node);
// The level for a battery reading.
int BatteryLevelOf(std::uint16_t reading);
// Pictures of 307200 bytes that fit in f_bfree blocks of f_bsize bytes (the
// product taken modulo 2^32, as the handheld computes it).
int PicturesThatFit(std::uint64_t freeBlocks, std::uint64_t blockSize);
