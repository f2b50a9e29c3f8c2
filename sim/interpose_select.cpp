// select() and poll() on the virtual devices: their descriptors (copies of
// /dev/null) are always ready to read and write, as the devices' blocking
// reads expect; an exceptional condition (POLLPRI) is a device's event
// waiting to be taken, which only the simulator knows of.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>

#include "device_table.h"

namespace {

bool EventWaits(int fd)
{
    const std::shared_ptr<sim::OpenDevice> device = sim::Devices().Find(fd);
    return device != nullptr && device->EventPending();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int select(int count, fd_set* reading, fd_set* writing, fd_set* exceptional,
                                                  timeval* timeout)
{
    using SelectFunction = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
    static const auto next = reinterpret_cast<SelectFunction>(dlsym(RTLD_NEXT, "select"));
    fd_set events;
    FD_ZERO(&events);
    int waiting = 0;
    for (int fd = 0; exceptional != nullptr && fd < count && fd < FD_SETSIZE; ++fd) {
        if (FD_ISSET(fd, exceptional) && EventWaits(fd)) {
            FD_SET(fd, &events);
            ++waiting;
        }
    }
    if (waiting == 0)
        return next(count, reading, writing, exceptional, timeout);
    // Events wait: the rest is looked at without waiting.
    timeval now{0, 0};
    const int ready = next(count, reading, writing, exceptional, &now);
    if (ready < 0)
        return ready;
    int total = ready;
    for (int fd = 0; fd < count && fd < FD_SETSIZE; ++fd) {
        if (FD_ISSET(fd, &events) && !FD_ISSET(fd, exceptional)) {
            FD_SET(fd, exceptional);
            ++total;
        }
    }
    return total;
}

__attribute__((visibility("default"))) int poll(pollfd* fds, nfds_t count, int timeout)
{
    using PollFunction = int (*)(pollfd*, nfds_t, int);
    static const auto next = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    bool waiting = false;
    for (nfds_t i = 0; i < count; ++i)
        waiting = waiting || ((fds[i].events & POLLPRI) != 0 && EventWaits(fds[i].fd));
    if (!waiting)
        return next(fds, count, timeout);
    const int ready = next(fds, count, 0);
    if (ready < 0)
        return ready;
    int total = 0;
    for (nfds_t i = 0; i < count; ++i) {
        if ((fds[i].events & POLLPRI) != 0 && EventWaits(fds[i].fd))
            fds[i].revents |= POLLPRI;
        total += fds[i].revents != 0 ? 1 : 0;
    }
    return total;
}

}  // extern "C"
