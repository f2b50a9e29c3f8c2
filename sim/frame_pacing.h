// What the camera does the same whichever interface serves it: frames at the
// configured rate, and a raw frame file served byte for byte, looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FramePacer {
public:
    // Waits for the next frame at `framesPerSecond` (0: every frame is due at once); false,
    // without waiting, when a non-blocking read comes before the next frame is due.
    bool Wait(double framesPerSecond, bool nonblocking);

private:
    std::uint64_t next_ = 0;  // when the next frame is due, on the monotonic clock
};

// The next `size` bytes of a frame file into `frame`, from `offset` on, looping at its end.
void NextFileFrame(const std::vector<std::uint8_t>& file, std::size_t& offset, std::vector<std::uint8_t>& frame,
                   std::size_t size);
