// Which paths the virtual handheld serves.
#include <cstring>

#include "device.h"

namespace sim {

namespace {

struct DeviceNode {
    const char* path;
    std::unique_ptr<OpenDevice> (*open)(int flags, int& error);
};

constexpr DeviceNode kNodes[] = {
    {"/dev/video0", OpenCamera},
};

}  // namespace

std::unique_ptr<OpenDevice> OpenVirtualDevice(const char* path, int flags, int& error)
{
    error = 0;
    if (path == nullptr)
        return nullptr;
    for (const DeviceNode& node : kNodes) {
        if (std::strcmp(path, node.path) == 0)
            return node.open(flags, error);
    }
    return nullptr;
}

}  // namespace sim
