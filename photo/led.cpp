// The LED line is bit 4 of two 16-bit registers of the handheld's I/O block:
// the GPIO output latch and the pin level that the line actually has.
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "hardware.h"
#include "state.h"

namespace {

constexpr off_t kRegisterBlock = 0xC0000000;
constexpr std::size_t kWindowBytes = 0x10000;
constexpr std::size_t kOutputRegister = 0x106E;
constexpr std::size_t kPinLevelRegister = 0x118E;
constexpr std::uint16_t kLedBit = 0x10;

volatile std::uint16_t& Register(std::size_t offset)
{
    return *reinterpret_cast<volatile std::uint16_t*>(static_cast<std::uint8_t*>(ledWindow) + offset);
}

bool LineIsHigh()
{
    return (Register(kPinLevelRegister) & kLedBit) != 0;
}

void ToggleLine()
{
    Register(kOutputRegister) = static_cast<std::uint16_t>(Register(kOutputRegister) ^ kLedBit);
}

// Only the handheld has its register block at this physical address. On any
// other machine, ARM boards included, the kernel's memory device maps something
// else there, so only the handheld's build maps it; other builds still use a
// stand-in for the handheld's device.
bool MayMap(int fd)
{
#if defined(ORVEL_HANDHELD)
    (void)fd;
    return true;
#else
    struct stat node {};
    return fstat(fd, &node) == 0 && !IsKernelMemoryDevice(node);
#endif
}

}  // namespace

bool IsKernelMemoryDevice(const struct stat& node)
{
    return S_ISCHR(node.st_mode) && major(node.st_rdev) == 1 && minor(node.st_rdev) == 1;
}

void OpenLedWindow()
{
    ledWindow = MAP_FAILED;
    memFd = open("/dev/mem", O_RDWR);
    if (memFd == -1)
        return;
    std::printf("/dev/mem opened successfully - fd = %d\n", memFd);
    if (MayMap(memFd))
        ledWindow = mmap(nullptr, kWindowBytes, PROT_READ | PROT_WRITE, MAP_SHARED, memFd, kRegisterBlock);
    if (ledWindow == MAP_FAILED) {
        close(memFd);
        memFd = -1;
    }
}

void CloseLedWindow()
{
    // Every entry into capture mode maps the window again, so it is released here too.
    if (ledWindow == MAP_FAILED)
        return;
    munmap(ledWindow, kWindowBytes);
    close(memFd);
    ledWindow = MAP_FAILED;
    memFd = -1;
}

void LedSaveStart()
{
    if (ledWindow != MAP_FAILED && LineIsHigh())
        ToggleLine();
}

void LedSaveEnd()
{
    if (ledWindow != MAP_FAILED && !LineIsHigh())
        ToggleLine();
}
