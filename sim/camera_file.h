// The camera's frames from a file the user names, read the same way whichever
// interface serves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Reads the raw frame file at `path`, bounded; a file that cannot be read,
// is empty or is a FIFO nobody writes to is reported once and gives false.
bool LoadCameraFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace sim
