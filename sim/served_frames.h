// How many frames the virtual camera has served in this process, over all its
// opens. The joystick's script can wait for a number of them.
#pragma once

#include <atomic>
#include <cstdint>

namespace sim {

inline std::atomic<std::uint64_t> servedFrames{0};

}  // namespace sim
