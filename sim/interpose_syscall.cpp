// syscall(): some libraries (the desktop's V4L compatibility library among
// them) reach devices through the C library's generic system call entry
// rather than open and ioctl, and a program renames through it where its C
// library has no renameat2. Calls on the virtual devices' paths and
// descriptors, and renames on a misbehaving card, take the same road as the
// named functions; everything else goes to the system untouched.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <sys/ioctl.h>

#include "device.h"
#include "device_table.h"
#include "rename_faults.h"

namespace {

using SyscallFunction = long (*)(long, ...);

long SystemCall(long number, const long (&a)[6])
{
    static const auto real = reinterpret_cast<SyscallFunction>(dlsym(RTLD_NEXT, "syscall"));
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// This library's own open, ioctl and the rest: the global names may belong to
// another preloaded library that calls syscall() itself. Looked up on first
// use on a virtual device, never earlier: a sanitizer runtime maps memory
// through syscall() while it starts, before dlopen may be called.
template <typename Function>
Function Own(const char* name)
{
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&SystemCall), &self);
    void* library = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<Function>(dlsym(library, name));
}

bool VirtualPath(long path)
{
    return sim::FindDeviceNode(reinterpret_cast<const char*>(path)) != nullptr;
}

bool VirtualDescriptor(long fd)
{
    return fd >= 0 && sim::Devices().Find(static_cast<int>(fd)) != nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) long syscall(long number, ...)
{
    long a[6];
    va_list arguments;
    va_start(arguments, number);
    for (long& argument : a)
        argument = va_arg(arguments, long);
    va_end(arguments);

    switch (number) {
    case SYS_open:
        if (VirtualPath(a[0])) {
            static const auto own = Own<int (*)(const char*, int, ...)>("open");
            return own(reinterpret_cast<const char*>(a[0]), static_cast<int>(a[1]), static_cast<mode_t>(a[2]));
        }
        break;
    case SYS_openat:
        if (VirtualPath(a[1])) {
            static const auto own = Own<int (*)(int, const char*, int, ...)>("openat");
            return own(static_cast<int>(a[0]), reinterpret_cast<const char*>(a[1]), static_cast<int>(a[2]),
                       static_cast<mode_t>(a[3]));
        }
        break;
    case SYS_close:
        if (VirtualDescriptor(a[0])) {
            static const auto own = Own<int (*)(int)>("close");
            return own(static_cast<int>(a[0]));
        }
        break;
    case SYS_read:
        if (VirtualDescriptor(a[0])) {
            static const auto own = Own<ssize_t (*)(int, void*, size_t)>("read");
            return own(static_cast<int>(a[0]), reinterpret_cast<void*>(a[1]), static_cast<size_t>(a[2]));
        }
        break;
    case SYS_ioctl:
        if (VirtualDescriptor(a[0])) {
            static const auto own = Own<int (*)(int, unsigned long, ...)>("ioctl");
            return own(static_cast<int>(a[0]), static_cast<unsigned long>(a[1]), reinterpret_cast<void*>(a[2]));
        }
        break;
#ifdef SYS_mmap
    case SYS_mmap:
        if (VirtualDescriptor(a[4])) {
            static const auto own = Own<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
            return reinterpret_cast<long>(own(reinterpret_cast<void*>(a[0]), static_cast<size_t>(a[1]),
                                              static_cast<int>(a[2]), static_cast<int>(a[3]), static_cast<int>(a[4]),
                                              static_cast<off_t>(a[5])));
        }
        break;
#endif
#ifdef SYS_mmap2
    // 32-bit machines map by pages of 4096 bytes, so that offsets reach past 4 GiB.
    case SYS_mmap2:
        if (VirtualDescriptor(a[4])) {
            static const auto own = Own<void* (*)(void*, size_t, int, int, int, off64_t)>("mmap64");
            return reinterpret_cast<long>(own(reinterpret_cast<void*>(a[0]), static_cast<size_t>(a[1]),
                                              static_cast<int>(a[2]), static_cast<int>(a[3]), static_cast<int>(a[4]),
                                              static_cast<off64_t>(static_cast<unsigned long>(a[5])) * 4096));
        }
        break;
#endif
#ifdef SYS_renameat2
    // The road a program takes to renameat2 when its C library has no function for it.
    case SYS_renameat2:
        if (const int refused = sim::RenameRefusal(true, static_cast<unsigned>(a[4])); refused != 0) {
            errno = refused;
            return -1;
        }
        break;
#endif
    default:
        break;
    }
    return SystemCall(number, a);
}
