// The battery at /dev/batt: each read returns the 16-bit reading, low byte first.
#include <algorithm>
#include <cstring>

#include "config.h"
#include "device.h"
#include "log.h"

namespace sim {

namespace {

class Battery final : public OpenDevice {
public:
    explicit Battery(std::uint16_t reading) : reading_(reading) {}

    ssize_t Read(void* buffer, std::size_t count, bool /*nonblocking*/) override
    {
        // The reading split low byte first; a read asking for one byte gets only the low byte, and
        // one asking for zero gets nothing.
        const unsigned char bytes[2] = {static_cast<unsigned char>(reading_), static_cast<unsigned char>(reading_ >> 8)};
        // There is no position: every read starts over and serves the same bytes again.
        const std::size_t served = std::min(count, sizeof bytes);
        std::memcpy(buffer, bytes, served);
        Log("batt", "read %u", reading_);
        return static_cast<ssize_t>(served);
    }

    // No request is understood; ENOTTY is what a kernel returns for an ioctl a device does not
    // support.
    int Ioctl(unsigned long /*request*/, void* /*argument*/) override { return -ENOTTY; }

private:
    std::uint16_t reading_;
};

}  // namespace

NodeState BatteryState()
{
    return ReadBatteryConfig().present ? NodeState::Virtual : NodeState::Absent;
}

std::unique_ptr<OpenDevice> OpenBattery(int /*flags*/, int& error)
{
    const BatteryConfig config = ReadBatteryConfig();
    if (!config.present) {
        error = ENOENT;
        return nullptr;
    }
    // The reading is fixed at open, so a changed setting shows only in devices opened later.
    return std::make_unique<Battery>(config.reading);
}

}  // namespace sim
