// The hash by which the count drivers and matched_jpeg tell that they decoded the same
// frame: the JPEG counted beside a decoder must be matched to exactly the frame counted.
// Freestanding: the module's ARM test program uses it too.
#pragma once

inline unsigned FrameHash(const unsigned char* samples, decltype(sizeof 0) count)
{
    unsigned hash = 0;
    for (decltype(sizeof 0) i = 0; i < count; ++i)
        hash = hash * 31 + samples[i];
    return hash;
}
