#include "camera_file.h"

#include "bounded_file.h"
#include "config.h"

namespace sim {

namespace {

// Enough for a hundred frames of the largest window (640x480) at 32 bits per pixel.
constexpr std::size_t kLargestFrameFile = std::size_t{100} * 640 * 480 * 4;

}  // namespace

bool LoadCameraFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    if (!ReadBoundedFile(path, kLargestFrameFile, "camera file", bytes))
        return false;
    if (bytes.empty())
        ReportOnce("orvel-sim: the camera file " + path + " is empty");
    return !bytes.empty();
}

}  // namespace sim
