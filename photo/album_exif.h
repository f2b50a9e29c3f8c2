// What the album takes from a photo's EXIF data (the APP1 segment phones and
// cameras write): how the picture is to be turned, and where the small JPEG
// they embed for quick display lies. Everything else in it is passed over.
#pragma once

#include <cstdint>
#include <span>

// How a stored picture is turned for display, by the EXIF orientation tag:
// 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top
// to bottom, 5 mirrored along the main diagonal, 6 turned a quarter clockwise,
// 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
constexpr int kAsStored = 1;

struct ExifFacts {
    int orientation = kAsStored;
    // The embedded thumbnail's bytes, within the segment; empty when there is none.
    std::span<const std::uint8_t> thumbnail;
};

// Reads the data of an APP1 segment (after its length field). A segment that
// is not EXIF, or a tag that is missing, malformed or out of range, leaves
// that fact at its default. Every offset is checked against the segment, and
// only the first two IFDs are read, so that no chain of offsets can loop.
ExifFacts ReadExif(std::span<const std::uint8_t> segment);
