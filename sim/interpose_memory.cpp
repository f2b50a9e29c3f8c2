// mmap and munmap: a mapping of a virtual device's descriptor is the
// device's to make; everything else is the system's.
#include <cerrno>
#include <memory>
#include <type_traits>

#include <sys/mman.h>

#include "device_table.h"
#include "real.h"
#include "register_block.h"

namespace {

// Where off_t has 32 bits, the C library's mmap takes its offset as an unsigned
// number (the system call counts pages), so the register block at 3 GiB is
// reachable without the 64-bit entry point.
off64_t WholeOffset(off_t offset)
{
    if constexpr (sizeof(off_t) < sizeof(off64_t))
        return static_cast<std::make_unsigned_t<off_t>>(offset);
    else
        return offset;
}

void* MapEither(void* address, std::size_t length, int protection, int flags, int fd, off64_t offset)
{
    // Anonymous memory (every allocator's) never looks up the device table.
    if ((flags & MAP_ANONYMOUS) == 0 && fd >= 0) {
        if (const std::shared_ptr<sim::OpenDevice> device = sim::Devices().Find(fd)) {
            int error = 0;
            void* mapped = device->Map(address, length, protection, flags, offset, error);
            if (mapped == MAP_FAILED)
                errno = error;
            return mapped;
        }
    }
    void* mapped = sim::real::mmap64(address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && (flags & MAP_FIXED) != 0)
        sim::ForgetRegisterBlockMappings(mapped, length);  // whatever was there is gone
    return mapped;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* mmap(void* address, size_t length, int protection, int flags, int fd,
                                                  off_t offset)
{
    return MapEither(address, length, protection, flags, fd, WholeOffset(offset));
}

__attribute__((visibility("default"))) void* mmap64(void* address, size_t length, int protection, int flags, int fd,
                                                    off64_t offset)
{
    return MapEither(address, length, protection, flags, fd, offset);
}

__attribute__((visibility("default"))) int munmap(void* address, size_t length)
{
    const int result = sim::real::munmap(address, length);
    if (result == 0)
        sim::ForgetRegisterBlockMappings(address, length);
    return result;
}

}  // extern "C"
