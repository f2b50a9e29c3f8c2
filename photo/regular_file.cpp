/*
 * Opens files only when they are regular: OpenRegularFile checks the path with stat, then
 * OpenIfRegular opens it without blocking and checks the opened descriptor with fstat.
 * FileDescriptor closes the descriptor on each early return.
 */
#include "regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* NotRegularReason(mode_t mode)
{
    // Directories get the system's own EISDIR message; anything else gets the plain text.
    return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a regular file";
}

}  // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode, std::string& reason)
{
    // Looking first gives the plain reason; opening without blocking and
    // looking again keeps a pipe that appears in between from blocking.
    struct stat before {};
    if (stat(path, &before) == 0 && !S_ISREG(before.st_mode)) {
        reason = NotRegularReason(before.st_mode);
        return -1;
    }
    return OpenIfRegular(path, flags, mode, reason);
}

int OpenIfRegular(const char* path, int flags, mode_t mode, std::string& reason)
{
    FileDescriptor file(open(path, flags | O_NONBLOCK | O_CLOEXEC, mode));
    if (file.get() == -1) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat opened {};
    // When fstat fails, opened stays zeroed, so the reason is "not a regular file"; returning lets
    // file close the descriptor.
    if (fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        reason = NotRegularReason(opened.st_mode);
        return -1;
    }
    fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    const int fd = file.get();
    file.Release();
    return fd;
}

FileDescriptor::~FileDescriptor()
{
    Close();
}

bool FileDescriptor::Close()
{
    if (fd_ == -1)
        return true;
    const int fd = fd_;
    // Cleared before closing, so a later Close or the destructor never closes the number again,
    // even after a failure.
    fd_ = -1;
    return close(fd) == 0;
}
