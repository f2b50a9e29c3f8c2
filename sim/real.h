// The system's own functions, behind the ones the simulator puts in their place.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

namespace sim::real {

int open(const char* path, int flags, mode_t mode = 0);
int openat(int dirfd, const char* path, int flags, mode_t mode = 0);
int close(int fd);
int close_range(unsigned first, unsigned last, int flags);
void closefrom(int first);
int fclose(FILE* stream);
ssize_t read(int fd, void* buffer, std::size_t count);
ssize_t write(int fd, const void* buffer, std::size_t count);
int ioctl(int fd, unsigned long request, void* argument);
int fcntl(int fd, int command, long argument);
int fsync(int fd);
int fdatasync(int fd);
int rename(const char* from, const char* to);
int renameat(int fromDir, const char* from, int toDir, const char* to);
// Fails with ENOSYS, as a kernel without the call does, where the C library has none.
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
int dup(int fd);
int dup2(int fd, int target);
int dup3(int fd, int target, int flags);
int stat(const char* path, struct stat* record);
int stat64(const char* path, struct stat64* record);
int lstat(const char* path, struct stat* record);
int lstat64(const char* path, struct stat64* record);
int fstat(int fd, struct stat* record);
int fstat64(int fd, struct stat64* record);
int fstatat(int dirfd, const char* path, struct stat* record, int flags);
int fstatat64(int dirfd, const char* path, struct stat64* record, int flags);
int statfs(const char* path, struct statfs* record);
int statfs64(const char* path, struct statfs64* record);
// The 64-bit entry point, so that a mapping keeps its whole offset on a 32-bit machine.
void* mmap64(void* address, std::size_t length, int protection, int flags, int fd, off64_t offset);
int munmap(void* address, std::size_t length);

}  // namespace sim::real
