// mmap and munmap: a mapping of a virtual device's descriptor is the
// device's to make; everything else is the system's.
#include <cerrno>
#include <memory>

#include <sys/mman.h>

#include "device_table.h"
#include "real.h"
#include "register_block.h"

namespace {

void* MapEither(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)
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
    void* mapped = sim::real::mmap(address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && (flags & MAP_FIXED) != 0)
        sim::ForgetRegisterBlockMappings(mapped, length);  // whatever was there is gone
    return mapped;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* mmap(void* address, size_t length, int protection, int flags, int fd,
                                                  off_t offset)
{
    return MapEither(address, length, protection, flags, fd, offset);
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
