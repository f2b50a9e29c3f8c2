// stat and its relatives: a virtual node looks like the character device it
// stands for, an absent one is not there, and every other path is the system's.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "device.h"
#include "device_table.h"
#include "real.h"

namespace {

constexpr int kNotVirtual = -2;

template <typename Record>
void MarkAsNode(Record& record, dev_t number)
{
    record.st_mode = S_IFCHR | 0660;
    record.st_rdev = number;
}

// The record of a virtual node is that of /dev/null (owner, times, file
// system) with the node's type and number.
template <typename Record>
int StatNode(const char* path, Record* record, int (*realStat)(const char*, Record*))
{
    const sim::DeviceNode* node = sim::FindDeviceNode(path);
    if (node == nullptr)
        return kNotVirtual;
    switch (node->state()) {
    case sim::NodeState::System:
        return kNotVirtual;
    case sim::NodeState::Absent:
        errno = ENOENT;
        return -1;
    case sim::NodeState::Virtual:
        break;
    }
    if (realStat("/dev/null", record) != 0)
        return -1;
    MarkAsNode(*record, node->number);
    return 0;
}

template <typename Record>
int StatPath(const char* path, Record* record, int (*realStat)(const char*, Record*))
{
    const int result = StatNode(path, record, realStat);
    return result != kNotVirtual ? result : realStat(path, record);
}

// A virtual device's descriptor is one of /dev/null: only type and number change.
template <typename Record>
int StatDescriptor(int fd, Record* record, int (*realFstat)(int, Record*))
{
    const int result = realFstat(fd, record);
    if (result == 0) {
        if (const auto device = sim::Devices().Find(fd))
            MarkAsNode(*record, device->number);
    }
    return result;
}

template <typename Record>
int StatAt(int dirfd, const char* path, Record* record, int flags, int (*realFstatat)(int, const char*, Record*, int),
           int (*realStat)(const char*, Record*), int (*realFstat)(int, Record*))
{
    if (path != nullptr && path[0] == '\0' && (flags & AT_EMPTY_PATH) != 0)
        return StatDescriptor(dirfd, record, realFstat);
    // Virtual nodes have absolute paths, which fstatat treats as stat does.
    const int result = path != nullptr && path[0] == '/' ? StatNode(path, record, realStat) : kNotVirtual;
    return result != kNotVirtual ? result : realFstatat(dirfd, path, record, flags);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int stat(const char* path, struct stat* record)
{
    return StatPath(path, record, sim::real::stat);
}

__attribute__((visibility("default"))) int stat64(const char* path, struct stat64* record)
{
    return StatPath(path, record, sim::real::stat64);
}

__attribute__((visibility("default"))) int lstat(const char* path, struct stat* record)
{
    const int result = StatNode(path, record, sim::real::stat);
    return result != kNotVirtual ? result : sim::real::lstat(path, record);
}

__attribute__((visibility("default"))) int lstat64(const char* path, struct stat64* record)
{
    const int result = StatNode(path, record, sim::real::stat64);
    return result != kNotVirtual ? result : sim::real::lstat64(path, record);
}

__attribute__((visibility("default"))) int fstat(int fd, struct stat* record)
{
    return StatDescriptor(fd, record, sim::real::fstat);
}

__attribute__((visibility("default"))) int fstat64(int fd, struct stat64* record)
{
    return StatDescriptor(fd, record, sim::real::fstat64);
}

__attribute__((visibility("default"))) int fstatat(int dirfd, const char* path, struct stat* record, int flags)
{
    return StatAt(dirfd, path, record, flags, sim::real::fstatat, sim::real::stat, sim::real::fstat);
}

__attribute__((visibility("default"))) int fstatat64(int dirfd, const char* path, struct stat64* record, int flags)
{
    return StatAt(dirfd, path, record, flags, sim::real::fstatat64, sim::real::stat64, sim::real::fstat64);
}

}  // extern "C"
