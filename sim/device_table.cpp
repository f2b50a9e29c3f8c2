#include "device_table.h"

namespace sim {

void DeviceTable::Add(int fd, std::shared_ptr<OpenDevice> device)
{
    std::lock_guard guard(lock_);
    devices_[fd] = std::move(device);
}

std::shared_ptr<OpenDevice> DeviceTable::Find(int fd)
{
    std::lock_guard guard(lock_);
    const auto found = devices_.find(fd);
    return found == devices_.end() ? nullptr : found->second;
}

void DeviceTable::Copy(int fd, int copy)
{
    std::lock_guard guard(lock_);
    const auto found = devices_.find(fd);
    if (found == devices_.end())
        devices_.erase(copy);
    else
        devices_[copy] = found->second;
}

std::shared_ptr<OpenDevice> DeviceTable::Remove(int fd)
{
    std::lock_guard guard(lock_);
    const auto found = devices_.find(fd);
    if (found == devices_.end())
        return nullptr;
    auto device = std::move(found->second);
    devices_.erase(found);
    return device;
}

DeviceTable& Devices()
{
    static DeviceTable* table = new DeviceTable;
    return *table;
}

}  // namespace sim
