#include "frame_pacing.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

std::uint64_t NowNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

void SleepUntil(std::uint64_t deadline)
{
    timespec when{static_cast<time_t>(deadline / 1000000000u), static_cast<long>(deadline % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace

bool FramePacer::Wait(double framesPerSecond, bool nonblocking)
{
    if (framesPerSecond <= 0)
        return true;
    // However slow the rate, the interval stays within what the clock's
    // arithmetic holds (2^62 ns is some 146 years).
    constexpr double kLongestInterval = 0x1p62;
    const auto interval = static_cast<std::uint64_t>(std::min(1e9 / framesPerSecond, kLongestInterval));
    const std::uint64_t now = NowNanoseconds();
    if (next_ == 0)
        next_ = now;
    if (now < next_) {
        if (nonblocking)
            return false;
        SleepUntil(next_);
    }
    // A program that falls behind gets the next frame at once, not a burst of old ones.
    next_ = std::max(next_, now) + interval;
    return true;
}

void NextFileFrame(const std::vector<std::uint8_t>& file, std::size_t& offset, std::vector<std::uint8_t>& frame,
                   std::size_t size)
{
    frame.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        frame[i] = file[(offset + i) % file.size()];
    offset = (offset + size) % file.size();
}
