// Reading a file the user names in a setting (camera frames, a joystick
// script), which can be anything: a folder, a device that never ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Reads at most `limit` bytes of `path` into `bytes`. A longer file is
// reported on standard error and cut at the limit; a file that cannot be
// read, a folder included, is reported and gives false.
bool ReadBoundedFile(const std::string& path, std::size_t limit, const char* what, std::vector<std::uint8_t>& bytes);

}  // namespace sim
