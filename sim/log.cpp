#include "log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "config.h"
#include "real.h"

namespace sim {

namespace {

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::int64_t ElapsedMilliseconds()
{
    static const std::int64_t start = MonotonicMilliseconds();
    return MonotonicMilliseconds() - start;
}

// The clock starts when the simulator is loaded, before the program's main.
__attribute__((constructor)) void StartTheClock()
{
    ElapsedMilliseconds();
}

void Log(const char* device, const char* format, ...)
{
    const char* path = std::getenv("ORVEL_SIM_LOG");
    if (path == nullptr || *path == '\0')
        return;

    char line[512];
    int length = std::snprintf(line, sizeof line, "%lld %s ", static_cast<long long>(ElapsedMilliseconds()), device);
    va_list arguments;
    va_start(arguments, format);
    length += std::vsnprintf(line + length, sizeof line - static_cast<std::size_t>(length), format, arguments);
    va_end(arguments);
    if (length > static_cast<int>(sizeof line) - 2)
        length = static_cast<int>(sizeof line) - 2;
    line[length++] = '\n';

    // One append per line keeps lines whole when several processes share the log.
    // Opening a FIFO for writing waits for a reader: opened without waiting,
    // a FIFO nobody reads is reported and the line dropped; once open, writes
    // block as usual so that a slow reader still gets every line.
    const int fd = real::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ENXIO)
            ReportOnce(std::string("orvel-sim: the log ") + path + " is a FIFO that nobody reads; its lines are dropped");
        return;
    }
    real::fcntl(fd, F_SETFL, O_APPEND);
    [[maybe_unused]] const ssize_t written = real::write(fd, line, static_cast<std::size_t>(length));
    real::close(fd);
}

}  // namespace sim
