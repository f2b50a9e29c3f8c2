/*
 * Reads a user-named path into memory up to a byte cap; each failure is reported and gives false,
 * while an over-long file is reported, cut and still accepted.
 */
#include "bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"
#include "real.h"

namespace sim {

bool ReadBoundedFile(const std::string& path, std::size_t limit, const char* what, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Opening a FIFO waits for a writer: opened without waiting, it is read
    // as it is (empty when nobody writes to it), with blocking reads.
    const int fd = real::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        ReportOnce("orvel-sim: cannot read the " + std::string(what) + " " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (real::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        real::close(fd);
        ReportOnce("orvel-sim: cannot read the " + std::string(what) + " " + path + ": " + std::strerror(EISDIR));
        return false;
    }
    const bool fifo = S_ISFIFO(status.st_mode);
    // Clears O_NONBLOCK, which only had to keep the open from waiting, so the reads below block;
    // O_CLOEXEC is a descriptor flag and stays.
    real::fcntl(fd, F_SETFL, 0);
    std::uint8_t chunk[65536];
    ssize_t got = 0;
    bool cut = false;
    while ((got = real::read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A file exactly limit bytes long ends on the zero-length read and is not cut; one byte
        // more leaves room at 0, takes nothing and marks the file as cut.
        const std::size_t room = limit - bytes.size();
        const std::size_t taken = std::min(room, static_cast<std::size_t>(got));
        bytes.insert(bytes.end(), chunk, chunk + taken);
        if (taken < static_cast<std::size_t>(got)) {
            cut = true;
            break;
        }
    }
    // Saved before close can change errno; it is used only when the last read failed.
    const int failure = errno;
    real::close(fd);
    if (got < 0) {
        ReportOnce("orvel-sim: cannot read the " + std::string(what) + " " + path + ": " + std::strerror(failure));
        return false;
    }
    // An empty FIFO means no writer was there at open, while an empty regular file still succeeds.
    if (fifo && bytes.empty()) {
        ReportOnce("orvel-sim: the " + std::string(what) + " " + path + " is a FIFO that nobody writes to");
        return false;
    }
    if (cut) {
        ReportOnce("orvel-sim: the " + std::string(what) + " " + path + " is longer than " + std::to_string(limit) +
                   " bytes; only that much is used");
    }
    return true;
}

}  // namespace sim
