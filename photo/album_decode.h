// The album's decoders: each reads one kind of picture from an open file,
// row by row, into a PictureScaler, never holding the picture whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "album_scale.h"

// What a picture is drawn for: a page's thumbnail, which a photo's embedded
// thumbnail may stand in for, or the full view, which shows the picture itself.
enum class AlbumView { Page, Full };

// Where a picture is drawn: the screen's pixel memory, its words per row and the area.
struct PictureTarget {
    std::uint32_t* pixels;
    int pitch;
    ScreenArea area;
    AlbumView view;
};

// How a picture came out. A damaged one (its data broken or cut short after
// its header) shows what decodes of it, the rest of its place black; one
// that shows nothing is refused. The reason says which.
enum class PictureOutcome { Shown, Damaged, Refused };
struct PictureResult {
    PictureOutcome outcome = PictureOutcome::Shown;
    std::string reason;  // empty when shown
};
inline PictureResult Refused(std::string reason) { return {PictureOutcome::Refused, std::move(reason)}; }
inline PictureResult Damaged(std::string reason) { return {PictureOutcome::Damaged, std::move(reason)}; }

// The reason for a picture whose decoding ran out of memory.
constexpr const char* kNoMemoryReason = "there is not enough memory to show it";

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

// Each draws the picture in the file `fd` (read from its start).
PictureResult DrawBmp(int fd, std::uint64_t fileSize, const PictureTarget& target);
PictureResult DrawPng(int fd, const PictureTarget& target);
PictureResult DrawJpeg(int fd, const PictureTarget& target);
