// The system calls the virtual handheld takes over when it is preloaded into
// a program. Paths and descriptors that are not virtual devices go straight
// through to the system.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

#include "device.h"
#include "device_table.h"
#include "real.h"

namespace {

using sim::Devices;
using sim::OpenDevice;

// Opens `path` as a virtual device when one lives there; otherwise -2 tells
// the caller to let the system open it.
constexpr int kNotVirtual = -2;

int OpenVirtual(const char* path, int flags)
{
    int error = 0;
    std::unique_ptr<OpenDevice> device = sim::OpenVirtualDevice(path, flags, error);
    if (device == nullptr) {
        if (error == 0)
            return kNotVirtual;
        errno = error;
        return -1;
    }
    const int fd = sim::real::open("/dev/null", O_RDWR | (flags & (O_NONBLOCK | O_CLOEXEC)));
    if (fd < 0)
        return -1;
    Devices().Add(fd, std::move(device));
    return fd;
}

// A caller passes a mode only with O_CREAT or O_TMPFILE; O_TMPFILE holds
// O_DIRECTORY, which alone comes without one.
bool HasModeArgument(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t ModeArgument(int flags, va_list arguments)
{
    return HasModeArgument(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int OpenEither(const char* path, int flags, mode_t mode)
{
    const int fd = OpenVirtual(path, flags);
    return fd != kNotVirtual ? fd : sim::real::open(path, flags, mode);
}

int OpenAtEither(int dirfd, const char* path, int flags, mode_t mode)
{
    // Virtual devices have absolute paths, which openat treats as open does.
    const int fd = path != nullptr && path[0] == '/' ? OpenVirtual(path, flags) : kNotVirtual;
    return fd != kNotVirtual ? fd : sim::real::openat(dirfd, path, flags, mode);
}

ssize_t ReadEither(int fd, void* buffer, size_t count)
{
    const std::shared_ptr<OpenDevice> device = Devices().Find(fd);
    if (device == nullptr)
        return sim::real::read(fd, buffer, count);
    const bool nonblocking = (sim::real::fcntl(fd, F_GETFL, 0) & O_NONBLOCK) != 0;
    const ssize_t result = device->Read(buffer, count, nonblocking);
    if (result < 0) {
        errno = static_cast<int>(-result);
        return -1;
    }
    return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenEither(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenEither(path, flags, mode);
}

__attribute__((visibility("default"))) int __open_2(const char* path, int flags)
{
    return OpenEither(path, flags, 0);
}

__attribute__((visibility("default"))) int __open64_2(const char* path, int flags)
{
    return OpenEither(path, flags, 0);
}

__attribute__((visibility("default"))) int openat(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAtEither(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAtEither(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int __openat_2(int dirfd, const char* path, int flags)
{
    return OpenAtEither(dirfd, path, flags, 0);
}

__attribute__((visibility("default"))) int __openat64_2(int dirfd, const char* path, int flags)
{
    return OpenAtEither(dirfd, path, flags, 0);
}

__attribute__((visibility("default"))) int close(int fd)
{
    // The device goes when its last descriptor does.
    Devices().Remove(fd);
    return sim::real::close(fd);
}

// Descriptors closed in one sweep stop being devices too. With
// CLOSE_RANGE_CLOEXEC nothing is closed yet.
__attribute__((visibility("default"))) int close_range(unsigned first, unsigned last, int flags)
{
    const int result = sim::real::close_range(first, last, flags);
    if (result == 0 && (flags & CLOSE_RANGE_CLOEXEC) == 0)
        Devices().RemoveRange(first, last);
    return result;
}

__attribute__((visibility("default"))) void closefrom(int first)
{
    Devices().RemoveRange(static_cast<unsigned>(first < 0 ? 0 : first), ~0u);
    sim::real::closefrom(first);
}

// A stream made over a device closes its descriptor inside the C library,
// past close above.
__attribute__((visibility("default"))) int fclose(FILE* stream)
{
    const int fd = stream != nullptr ? fileno(stream) : -1;
    if (fd >= 0)
        Devices().Remove(fd);
    return sim::real::fclose(stream);
}

// Duplicates share the device, as they share an open file.
__attribute__((visibility("default"))) int dup(int fd)
{
    const int copy = sim::real::dup(fd);
    if (copy >= 0)
        Devices().Copy(fd, copy);
    return copy;
}

__attribute__((visibility("default"))) int dup2(int fd, int target)
{
    const int copy = sim::real::dup2(fd, target);
    if (copy >= 0 && fd != target)
        Devices().Copy(fd, copy);
    return copy;
}

__attribute__((visibility("default"))) int dup3(int fd, int target, int flags)
{
    const int copy = sim::real::dup3(fd, target, flags);
    if (copy >= 0)
        Devices().Copy(fd, copy);
    return copy;
}

__attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t count)
{
    return ReadEither(fd, buffer, count);
}

__attribute__((visibility("default"))) ssize_t __read_chk(int fd, void* buffer, size_t count, size_t /*size*/)
{
    return ReadEither(fd, buffer, count);
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    const std::shared_ptr<OpenDevice> device = Devices().Find(fd);
    if (device == nullptr)
        return sim::real::ioctl(fd, request, argument);
    const int result = device->Ioctl(request, argument);
    if (result < 0) {
        errno = -result;
        return -1;
    }
    return result;
}

}  // extern "C"
