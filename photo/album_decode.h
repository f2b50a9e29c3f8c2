// The album's decoders: each reads one kind of picture from an open file,
// row by row, into a PictureScaler, never holding the picture whole.
#pragma once

#include <cstdint>
#include <string>

#include "album_scale.h"

// Where a picture is drawn: the screen's pixel memory, its words per row and the area.
struct PictureTarget {
    std::uint32_t* pixels;
    int pitch;
    ScreenArea area;
};

// The largest side the album shows, in pixels.
constexpr int kLargestSide = 16384;

// The reason given for a picture whose size is not shown, or "" for one that is.
inline std::string SizeReason(std::int64_t width, std::int64_t height)
{
    if (width >= 1 && width <= kLargestSide && height >= 1 && height <= kLargestSide)
        return "";
    return "its size " + std::to_string(width) + "x" + std::to_string(height) + " is not 1 to 16384 pixels each way";
}

// Each draws the picture in the file `fd` (read from its start) and returns
// "" or the reason it cannot be shown.
std::string DrawBmp(int fd, std::uint64_t fileSize, const PictureTarget& target);
std::string DrawPng(int fd, const PictureTarget& target);
std::string DrawJpeg(int fd, const PictureTarget& target);
