// The camera's entry in the system's device list: tools that find a device's
// kind by its number read "/sys/dev/char/MAJOR:MINOR/uevent", which says that
// 81:0 is "video0" while the simulator serves the camera there.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "device.h"

namespace {

constexpr char kCameraEntry[] = "/sys/dev/char/81:0/uevent";
constexpr char kCameraUevent[] = "MAJOR=81\nMINOR=0\nDEVNAME=video0\n";

using FopenFunction = FILE* (*)(const char*, const char*);

// The entry as a stream of its own text; null when `path` is not the entry.
FILE* OpenEntry(const char* path, const char* mode)
{
    if (path == nullptr || std::strcmp(path, kCameraEntry) != 0 || sim::CameraState() != sim::NodeState::Virtual)
        return nullptr;
    if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr)
        return nullptr;
    // A stream over a descriptor of its own: some readers read the descriptor.
    const int fd = memfd_create("uevent", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (write(fd, kCameraUevent, sizeof kCameraUevent - 1) != sizeof kCameraUevent - 1 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, "r");
    if (stream == nullptr)
        close(fd);
    return stream;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode)
{
    if (FILE* entry = OpenEntry(path, mode))
        return entry;
    static const auto next = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen"));
    return next(path, mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode)
{
    if (FILE* entry = OpenEntry(path, mode))
        return entry;
    static const auto next = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen64"));
    return next(path, mode);
}

}  // extern "C"
