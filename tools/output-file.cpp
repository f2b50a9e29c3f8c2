#include "output-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

constexpr std::size_t Chunk = 1 << 16;

// One read, again when a signal interrupts it.
ssize_t ReadSome(int fd, u8* into, std::size_t count)
{
    ssize_t got = 0;
    do
        got = read(fd, into, count);
    while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

std::string SystemReason() { return std::strerror(errno); }

ReadResult ReadFileBounded(const std::string& path, std::int64_t limit, bool whole)
{
    ReadResult result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = "cannot read " + path + ": " + SystemReason();
        return result;
    }
    const auto tooLarge = [&] { return path + " is larger than " + std::to_string(limit) + " bytes"; };
    // The size is known before anything is read: a file too long is refused as it is,
    // and a device, which may never end, is read only up to a bound asked for.
    struct stat status{};
    if (whole && fstat(fd, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))) {
        close(fd);
        result.error = "cannot read " + path + " whole: a device, not a file";
        return result;
    }
    std::int64_t wanted = limit;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (whole && status.st_size > limit) {
            close(fd);
            result.error = tooLarge();
            return result;
        }
        // The file as it was when looked at (one that grew past the limit shows below).
        wanted = std::min(wanted, std::int64_t(status.st_size));
    }
    while (std::int64_t(result.bytes.size()) < wanted) {
        const std::size_t at = result.bytes.size();
        const std::size_t room = std::size_t(std::min<std::int64_t>(Chunk, wanted - std::int64_t(at)));
        // Grows as a vector does, but never past what is wanted.
        if (result.bytes.capacity() < at + room)
            result.bytes.reserve(std::size_t(std::min<std::int64_t>(
                std::max<std::int64_t>(2 * std::int64_t(result.bytes.capacity()), std::int64_t(at + room)), wanted)));
        result.bytes.resize(at + room);
        const ssize_t got = ReadSome(fd, result.bytes.data() + at, room);
        result.bytes.resize(at + std::size_t(std::max<ssize_t>(got, 0)));
        if (got < 0)
            result.error = "cannot read " + path + ": " + SystemReason();
        if (got <= 0)
            break;
    }
    // Whole, the input must end at the limit: one byte past it, read on its own and never
    // kept, tells a longer input (a pipe, a file that grew) from one of exactly the limit
    // without taking in the rest.
    if (!result.error && whole && std::int64_t(result.bytes.size()) == limit) {
        u8 past = 0;
        const ssize_t got = ReadSome(fd, &past, 1);
        if (got != 0)
            result.error = got < 0 ? "cannot read " + path + ": " + SystemReason() : tooLarge();
    }
    close(fd);
    return result;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path))
{
    struct stat existing{};
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode)) {
        // Replaced only when it could be written as it is. A file without any write
        // permission is read-only even to the superuser, whom access() lets write anything.
        if ((existing.st_mode & 0222) == 0 || access(path_.c_str(), W_OK) != 0) {
            if ((existing.st_mode & 0222) == 0)
                errno = EACCES;
            Fail("cannot write " + path_);
            return;
        }
        mode_ = existing.st_mode & 0777;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0)
            Fail("cannot write " + path_);
        return;
    }
    std::string name = path_ + ".XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail("cannot write " + path_);
        return;
    }
    temporary_ = name;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!committed_ && !temporary_.empty())
        unlink(temporary_.c_str());
}

bool OutputFile::Fail(const std::string& what)
{
    if (!error_)
        error_ = what + ": " + SystemReason();
    return false;
}

bool OutputFile::Write(const u8* data, std::size_t size)
{
    if (error_)
        return false;
    while (size > 0) {
        const ssize_t put = write(fd_, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return Fail("cannot write " + path_);
        }
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

bool OutputFile::Commit()
{
    if (error_)
        return false;
    if (!temporary_.empty()) {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd_, mode_.value_or(0666 & ~mask)) != 0)
            return Fail("cannot write " + path_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        return Fail("cannot write " + path_);
    if (!temporary_.empty() && rename(temporary_.c_str(), path_.c_str()) != 0)
        return Fail("cannot write " + path_);
    committed_ = true;
    return true;
}

}  // namespace tools
