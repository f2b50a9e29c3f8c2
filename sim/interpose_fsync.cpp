// Flushing files to the card. A failing card (ORVEL_SIM_FSYNC=fail) takes
// the data and then reports the error when it is flushed, as real cards do.
#include <cerrno>

#include "config.h"
#include "log.h"
#include "real.h"

namespace {

int FlushEither(int fd, int (*flush)(int), const char* name)
{
    if (!sim::FsyncFails())
        return flush(fd);
    sim::Log("sd", "%s %d refused", name, fd);
    errno = EIO;
    return -1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int fsync(int fd)
{
    return FlushEither(fd, sim::real::fsync, "fsync");
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    return FlushEither(fd, sim::real::fdatasync, "fdatasync");
}

}  // extern "C"
