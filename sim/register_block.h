// The handheld's I/O register block, as the virtual /dev/mem maps it: 64 KiB
// of 16-bit registers at physical address 0xC0000000. Every mapping the
// program makes shows the same registers. The LED line's pin level (bit 4 of
// the register at 0x118E) follows its output latch (bit 4 at 0x106E), and
// each change of the line goes to the log ("mem led low", "mem led high").
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace sim {

constexpr off64_t kRegisterBlockAddress = 0xC0000000;
constexpr std::size_t kRegisterBlockSize = 0x10000;
constexpr std::size_t kLedLatchRegister = 0x106E;
constexpr std::size_t kLedPinRegister = 0x118E;
constexpr std::uint16_t kLedBit = 0x10;

// Maps the block for the program (MAP_FIXED places it at `address`); the
// first mapping brings the block up, with the line as ORVEL_SIM_LED says.
// MAP_FAILED with `error` set when it cannot be mapped.
void* MapRegisterBlock(void* address, int protection, int flags, int& error);

// The program has unmapped [address, address + length), or mapped something
// else over it. When no part of any mapping of the block is left, the block
// goes, and the next mapping starts afresh.
void ForgetRegisterBlockMappings(void* address, std::size_t length);

}  // namespace sim
