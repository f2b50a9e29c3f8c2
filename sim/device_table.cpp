/*
 * Keeps a map from descriptor numbers to shared virtual devices under one mutex: the interposed
 * open adds entries, dup copies them, close removes them, and read, ioctl and mmap look them up.
 * Find hands back a shared pointer, so a device stays alive for a call already running on it even
 * if another thread closes the descriptor.
 */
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
    // When `fd` is not a device, erasing `copy` drops any entry the target number still had, as
    // when dup2 lands on a former device's number.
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
    // The device is handed back rather than destroyed here, so its destructor runs after the lock
    // is released.
    auto device = std::move(found->second);
    devices_.erase(found);
    return device;
}

void DeviceTable::RemoveRange(unsigned first, unsigned last)
{
    std::map<int, std::shared_ptr<OpenDevice>> gone;  // destroyed outside the lock
    // `gone` is declared before the guard, so the lock is released before the removed devices are
    // destroyed.
    std::lock_guard guard(lock_);
    for (auto it = devices_.begin(); it != devices_.end();) {
        const auto fd = static_cast<unsigned>(it->first);
        if (fd >= first && fd <= last) {
            gone.insert(devices_.extract(it++));
        } else {
            ++it;
        }
    }
}

DeviceTable& Devices()
{
    static DeviceTable* table = new DeviceTable;
    return *table;
}

}  // namespace sim
