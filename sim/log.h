// The simulator's log of what a program asked of the devices
// (ORVEL_SIM_LOG): one line per event, "<milliseconds> <device> <event>".
#pragma once

#include <cstdint>

namespace sim {

// Milliseconds since the simulator was first used in this process.
std::int64_t ElapsedMilliseconds();

void Log(const char* device, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace sim
