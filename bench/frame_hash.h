// The hash by which the count drivers and matched_jpeg tell that they decoded the same
// frame: the JPEG counted beside a decoder must be matched to exactly the frame counted.
#pragma once

#include <cstddef>

inline unsigned FrameHash(const unsigned char* samples, std::size_t count)
{
    unsigned hash = 0;
    for (std::size_t i = 0; i < count; ++i)
        hash = hash * 31 + samples[i];
    return hash;
}
