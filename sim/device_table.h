// The descriptors of open virtual devices. Each is backed by a real
// descriptor of /dev/null, so that the number is unique and fcntl, poll and
// close work on it.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "device.h"

namespace sim {

class DeviceTable {
public:
    void Add(int fd, std::shared_ptr<OpenDevice> device);
    std::shared_ptr<OpenDevice> Find(int fd);
    // `copy` now refers to what `fd` refers to (or to a plain file when `fd` is one).
    void Copy(int fd, int copy);
    std::shared_ptr<OpenDevice> Remove(int fd);
    // Every descriptor from `first` to `last`, both included.
    void RemoveRange(unsigned first, unsigned last);

private:
    std::mutex lock_;
    std::map<int, std::shared_ptr<OpenDevice>> devices_;
};

// The process's table; never destroyed, since programs close devices in atexit handlers.
DeviceTable& Devices();

}  // namespace sim
