// The pin level is mirrored by a watcher thread that polls the latch every
// millisecond. Plain stores of the program cannot be seen otherwise without
// trapping every access to the page (write protection and a fault handler),
// which would fight the program's own signal handling and the sanitizers. A
// millisecond is far shorter than anything that drives the line, and a
// program that reads the pin right after writing the latch sees the old level
// for a moment, as with a real line that takes time to settle.
#include "register_block.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "config.h"
#include "log.h"
#include "real.h"

namespace sim {

namespace {

class RegisterBlock {
public:
    // The simulator's own view of the block: a memory file that every mapping
    // of the program maps too. false when it cannot be had.
    bool Create(bool ledHigh)
    {
        memory_ = memfd_create("orvel-register-block", MFD_CLOEXEC);
        if (memory_ < 0 || ftruncate(memory_, kRegisterBlockSize) != 0)
            return false;
        void* view = real::mmap64(nullptr, kRegisterBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory_, 0);
        if (view == MAP_FAILED)
            return false;
        view_ = static_cast<std::uint16_t*>(view);
        if (ledHigh) {
            Register(kLedLatchRegister).store(kLedBit);
            Register(kLedPinRegister).store(kLedBit);
        }
        watcher_ = std::thread([this] { Watch(); });
        return true;
    }

    ~RegisterBlock()
    {
        if (watcher_.joinable()) {
            stop_ = true;
            watcher_.join();
            // A change the program made just before it let go still reaches the line.
            MirrorLatch();
        }
        if (view_ != nullptr)
            real::munmap(view_, kRegisterBlockSize);
        if (memory_ >= 0)
            real::close(memory_);
    }

    // A new mapping of the same pages. (Mapping the memory file works under
    // user-mode emulators too, where mremap from an old size of 0 does not.)
    void* Alias(void* address, int protection, int flags, int& error)
    {
        void* alias = real::mmap64(address, kRegisterBlockSize, protection, MAP_SHARED | (flags & MAP_FIXED), memory_, 0);
        if (alias == MAP_FAILED)
            error = errno;
        return alias;
    }

    bool LedHigh() { return (Register(kLedPinRegister).load() & kLedBit) != 0; }

private:
    std::atomic_ref<std::uint16_t> Register(std::size_t offset) { return std::atomic_ref(view_[offset / 2]); }

    void Watch()
    {
        const timespec pause{0, 1000000};
        while (!stop_) {
            MirrorLatch();
            nanosleep(&pause, nullptr);
        }
    }

    void MirrorLatch()
    {
        const bool high = (Register(kLedLatchRegister).load() & kLedBit) != 0;
        std::atomic_ref pin = Register(kLedPinRegister);
        const std::uint16_t level = pin.load();
        if (((level & kLedBit) != 0) == high)
            return;
        pin.store(static_cast<std::uint16_t>(high ? level | kLedBit : level & ~kLedBit));
        Log("mem", "led %s", high ? "high" : "low");
    }

    int memory_ = -1;
    std::uint16_t* view_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

// The block and the parts of the program's address space that show it.
class RegisterBlockMappings {
public:
    void* Map(void* address, int protection, int flags, int& error)
    {
        std::lock_guard guard(lock_);
        if (block_ == nullptr) {
            block_ = std::make_unique<RegisterBlock>();
            if (!block_->Create(LedStartsHigh())) {
                error = ENOMEM;
                block_.reset();
                return MAP_FAILED;
            }
        }
        void* alias = block_->Alias(address, protection, flags, error);
        if (alias == MAP_FAILED) {
            ReleaseWhenUnused();
            return MAP_FAILED;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(alias);
        ranges_.push_back({start, start + kRegisterBlockSize});
        Log("mem", "mmap 0x%llx at %p, led %s", static_cast<unsigned long long>(kRegisterBlockAddress), alias,
            block_->LedHigh() ? "high" : "low");
        return alias;
    }

    void Forget(void* address, std::size_t length)
    {
        std::lock_guard guard(lock_);
        const auto start = reinterpret_cast<std::uintptr_t>(address);
        const auto end = start + length;
        std::vector<Range> left;
        bool touched = false;
        for (const Range& range : ranges_) {
            if (range.end <= start || end <= range.begin) {
                left.push_back(range);
                continue;
            }
            touched = true;
            if (range.begin < start)
                left.push_back({range.begin, start});
            if (end < range.end)
                left.push_back({end, range.end});
        }
        if (!touched)
            return;
        ranges_ = std::move(left);
        Log("mem", "munmap %p", address);
        ReleaseWhenUnused();
    }

private:
    struct Range {
        std::uintptr_t begin, end;
    };

    void ReleaseWhenUnused()
    {
        if (ranges_.empty())
            block_.reset();
    }

    std::mutex lock_;
    std::unique_ptr<RegisterBlock> block_;
    std::vector<Range> ranges_;
};

RegisterBlockMappings& Mappings()
{
    static auto* mappings = new RegisterBlockMappings;  // never destroyed: mappings may outlive main
    return *mappings;
}

}  // namespace

void* MapRegisterBlock(void* address, int protection, int flags, int& error)
{
    return Mappings().Map(address, protection, flags, error);
}

void ForgetRegisterBlockMappings(void* address, std::size_t length)
{
    Mappings().Forget(address, length);
}

}  // namespace sim
