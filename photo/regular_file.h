// Opening the files the program reads and writes on the card. Only regular
// files are opened: a named pipe or a device in their place would block the
// program or feed it without end.
#pragma once

#include <string>

#include <sys/types.h>

// A descriptor of the regular file at `path`, opened with `flags` (and
// `mode` when it is created), or -1 with the reason in `reason`.
int OpenRegularFile(const char* path, int flags, mode_t mode, std::string& reason);
// The second half of OpenRegularFile, after the look: opens without blocking and
// keeps the descriptor only when what was opened is a regular file (something
// else may have taken the path since the look).
int OpenIfRegular(const char* path, int flags, mode_t mode, std::string& reason);

// Closes the descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives the descriptor up to the caller, who closes it.
    void Release() { fd_ = -1; }
    // Closes now; false when the system reports a failure (a late write error).
    bool Close();

private:
    int fd_;
};
