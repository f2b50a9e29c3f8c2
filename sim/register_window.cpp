// The virtual /dev/mem: the only thing it serves is a mapping of the
// handheld's I/O register block. The system's own memory device is never
// opened for it.
#include "config.h"
#include "device.h"
#include "log.h"
#include "register_block.h"

namespace sim {

namespace {

class RegisterWindow final : public OpenDevice {
public:
    RegisterWindow() { Log("mem", "open"); }
    ~RegisterWindow() override { Log("mem", "close"); }

    ssize_t Read(void* /*buffer*/, std::size_t /*count*/, bool /*nonblocking*/) override { return -EINVAL; }
    int Ioctl(unsigned long /*request*/, void* /*argument*/) override { return -ENOTTY; }

    void* Map(void* address, std::size_t length, int protection, int flags, off64_t offset, int& error) override
    {
        if (offset != kRegisterBlockAddress || length != kRegisterBlockSize) {
            Log("mem", "mmap 0x%llx length 0x%zx refused", static_cast<unsigned long long>(offset), length);
            error = EINVAL;
            return MAP_FAILED;
        }
        return MapRegisterBlock(address, protection, flags, error);
    }
};

}  // namespace

std::unique_ptr<OpenDevice> OpenRegisterWindow(int /*flags*/, int& /*error*/)
{
    return std::make_unique<RegisterWindow>();
}

}  // namespace sim
