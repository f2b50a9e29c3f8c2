// A device node the virtual handheld serves in place of the real system's.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

namespace sim {

// One open descriptor of a virtual device. Results follow the system call
// convention with the error folded in: a negative value is -errno.
class OpenDevice {
public:
    virtual ~OpenDevice() = default;
    virtual ssize_t Read(void* buffer, std::size_t count, bool nonblocking) = 0;
    virtual int Ioctl(unsigned long request, void* argument) = 0;
};

// Opens the virtual device behind `path`, or returns null with `error` set
// (an errno value) when the device refuses; returns null with error 0 when no
// virtual device lives at `path`.
std::unique_ptr<OpenDevice> OpenVirtualDevice(const char* path, int flags, int& error);

// The devices themselves.
std::unique_ptr<OpenDevice> OpenCamera(int flags, int& error);

}  // namespace sim
