/*
 * Reaches the functions the simulator replaces as the C library or a later library defines them,
 * so that the simulator's own work, such as Log opening and writing its file, does not loop back
 * into its replacements. Each wrapper looks its function up by name with dlsym(RTLD_NEXT) on its
 * first call and keeps the pointer in a function-local static, so later calls pay no lookup. The
 * static is initialised once even when threads race to it.
 */
#include "real.h"

#include <cerrno>

#include <dlfcn.h>

namespace sim::real {

namespace {

// RTLD_NEXT searches the libraries loaded after the one holding this code, so a name this library
// also defines resolves to the next definition, not to itself; the result is null when no later
// library has the name.
template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

int open(const char* path, int flags, mode_t mode)
{
    // open, openat, ioctl and fcntl are variadic in the C library, so each is called through a
    // pointer of the variadic type. The mode is always passed, and open reads it only when the
    // flags create a file.
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, mode_t mode)
{
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return next(dirfd, path, flags, mode);
}

int close(int fd)
{
    static const auto next = Next<int (*)(int)>("close");
    return next(fd);
}

int close_range(unsigned first, unsigned last, int flags)
{
    static const auto next = Next<int (*)(unsigned, unsigned, int)>("close_range");
    return next(first, last, flags);
}

void closefrom(int first)
{
    static const auto next = Next<void (*)(int)>("closefrom");
    next(first);
}

int fclose(FILE* stream)
{
    static const auto next = Next<int (*)(FILE*)>("fclose");
    return next(stream);
}

ssize_t read(int fd, void* buffer, std::size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, std::size_t)>("read");
    return next(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, std::size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
    return next(fd, buffer, count);
}

int ioctl(int fd, unsigned long request, void* argument)
{
    static const auto next = Next<int (*)(int, unsigned long, ...)>("ioctl");
    return next(fd, request, argument);
}

// The argument goes on as a long, which carries the flag bits of a command such as F_SETFL, the
// way Log uses it.
int fcntl(int fd, int command, long argument)
{
    static const auto next = Next<int (*)(int, int, ...)>("fcntl");
    return next(fd, command, argument);
}

int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    return next(fd);
}

int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    // Where no library after this one defines renameat2, dlsym gives null, and the caller sees -1
    // with errno ENOSYS.
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(fromDir, from, toDir, to, flags);
}

int dup(int fd)
{
    static const auto next = Next<int (*)(int)>("dup");
    return next(fd);
}

int dup2(int fd, int target)
{
    static const auto next = Next<int (*)(int, int)>("dup2");
    return next(fd, target);
}

int dup3(int fd, int target, int flags)
{
    static const auto next = Next<int (*)(int, int, int)>("dup3");
    return next(fd, target, flags);
}

int stat(const char* path, struct stat* record)
{
    // From here on the pointer type is taken from the system header's own declaration with
    // decltype, so it matches the C library's signature exactly, the 64-bit record variants
    // included.
    static const auto next = Next<decltype(&::stat)>("stat");
    return next(path, record);
}

int stat64(const char* path, struct stat64* record)
{
    static const auto next = Next<decltype(&::stat64)>("stat64");
    return next(path, record);
}

int lstat(const char* path, struct stat* record)
{
    static const auto next = Next<decltype(&::lstat)>("lstat");
    return next(path, record);
}

int lstat64(const char* path, struct stat64* record)
{
    static const auto next = Next<decltype(&::lstat64)>("lstat64");
    return next(path, record);
}

int fstat(int fd, struct stat* record)
{
    static const auto next = Next<decltype(&::fstat)>("fstat");
    return next(fd, record);
}

int fstat64(int fd, struct stat64* record)
{
    static const auto next = Next<decltype(&::fstat64)>("fstat64");
    return next(fd, record);
}

int fstatat(int dirfd, const char* path, struct stat* record, int flags)
{
    static const auto next = Next<decltype(&::fstatat)>("fstatat");
    return next(dirfd, path, record, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* record, int flags)
{
    static const auto next = Next<decltype(&::fstatat64)>("fstatat64");
    return next(dirfd, path, record, flags);
}

int statfs(const char* path, struct statfs* record)
{
    static const auto next = Next<decltype(&::statfs)>("statfs");
    return next(path, record);
}

int statfs64(const char* path, struct statfs64* record)
{
    static const auto next = Next<decltype(&::statfs64)>("statfs64");
    return next(path, record);
}

void* mmap64(void* address, std::size_t length, int protection, int flags, int fd, off64_t offset)
{
    static const auto next = Next<decltype(&::mmap64)>("mmap64");
    return next(address, length, protection, flags, fd, offset);
}

int munmap(void* address, std::size_t length)
{
    static const auto next = Next<decltype(&::munmap)>("munmap");
    return next(address, length);
}

}  // namespace sim::real
