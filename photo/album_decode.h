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

// A picture whose coded data goes on far beyond what any coding of its
// pixels needs (padding, empty runs, filler chunks, a sparse file's hole) is
// refused once that much has been read, rather than read to its end.
constexpr const char* kOverlongReason = "its data runs on far beyond what its size needs";
// What may be read: plenty for every real coding of a width x height picture
// of `bytesPerPixel`, uncompressed or run-length coded, and its side data.
inline std::uint64_t ReadBudget(std::int64_t width, std::int64_t height, int bytesPerPixel)
{
    constexpr std::uint64_t kSideData = 32 << 20;
    return kSideData + 2 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                           static_cast<std::uint64_t>(bytesPerPixel) + 16 * static_cast<std::uint64_t>(height);
}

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
