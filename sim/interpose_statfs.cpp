// statfs of the card's mount point is the virtual card's; every other path is the system's.
#include <cerrno>

#include <sys/statfs.h>

#include "card.h"
#include "real.h"

namespace {

template <typename Record>
int StatfsEither(const char* path, Record* record, int (*realStatfs)(const char*, Record*))
{
    if (!sim::IsCardMountPoint(path))
        return realStatfs(path, record);
    const int result = sim::DescribeCard(*record);
    if (result < 0) {
        errno = -result;
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int statfs(const char* path, struct statfs* record)
{
    return StatfsEither(path, record, sim::real::statfs);
}

__attribute__((visibility("default"))) int statfs64(const char* path, struct statfs64* record)
{
    return StatfsEither(path, record, sim::real::statfs64);
}

}  // extern "C"
