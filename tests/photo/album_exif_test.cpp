// The EXIF data the album reads from a photo: its orientation and embedded
// thumbnail, and nothing out of bounds whatever the segment holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "album_exif.h"
#include "album_files.h"

namespace {

using album_test::MakeExif;
using Segment = std::vector<std::uint8_t>;

// Where the writer puts things, little-endian: "Exif\0\0", then the TIFF
// header (byte order at 6, 42 at 8, IFD0's offset at 10), IFD0's entry count
// at 14, its first entry at 16 and the orientation entry at 28 (type at 30,
// count at 32, value at 36), IFD0's link to IFD1 at 40.
constexpr std::size_t kIfd0Offset = 10, kIfd0Count = 14, kOrientationType = 30, kOrientationCount = 32,
                      kOrientationValue = 36, kNextIfd = 40;

std::vector<std::uint8_t> Thumbnail()
{
    return std::vector<std::uint8_t>(100, 0xAB);
}

// A segment with an orientation of 6 and a thumbnail, changed by `change`.
std::function<Segment()> Changed(std::function<void(Segment&)> change)
{
    return [change] {
        Segment segment = MakeExif(6, Thumbnail(), false);
        change(segment);
        return segment;
    };
}

void PutWord(Segment& segment, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        segment[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// IFD1 starts right after IFD0 (two entries); its thumbnail offset entry's value.
constexpr std::size_t kIfd1 = 14 + 2 + 2 * 12 + 4;
constexpr std::size_t kThumbnailOffsetValue = kIfd1 + 2 + 12 + 8, kThumbnailLengthValue = kThumbnailOffsetValue + 12;

struct ExifCase {
    const char* title;
    std::function<Segment()> segment;
    int orientation;
    std::size_t thumbnailBytes;
};

void PrintTo(const ExifCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumExifTest : public ::testing::TestWithParam<ExifCase> {};

TEST_P(AlbumExifTest, ReadsTheOrientationAndThumbnailWithinTheSegment)
{
    // A copy of exactly the segment's size, so that a read past it is caught by the sanitizers.
    const Segment segment = GetParam().segment();
    const ExifFacts facts = ReadExif(segment);
    EXPECT_EQ(facts.orientation, GetParam().orientation);
    EXPECT_EQ(facts.thumbnail.size(), GetParam().thumbnailBytes);
    if (!facts.thumbnail.empty()) {
        EXPECT_GE(facts.thumbnail.data(), segment.data());
        EXPECT_LE(facts.thumbnail.data() + facts.thumbnail.size(), segment.data() + segment.size());
        EXPECT_EQ(facts.thumbnail.front(), 0xAB);
        EXPECT_EQ(facts.thumbnail.back(), 0xAB);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, AlbumExifTest,
    ::testing::Values(
        ExifCase{"LittleEndian", [] { return MakeExif(6, Thumbnail(), false); }, 6, 100},
        ExifCase{"BigEndian", [] { return MakeExif(8, Thumbnail(), true); }, 8, 100},
        ExifCase{"NoOrientationTag", [] { return MakeExif(0, Thumbnail(), false); }, 1, 100},
        ExifCase{"NoThumbnail", [] { return MakeExif(3, {}, false); }, 3, 0},
        ExifCase{"NotExif", [] { return Segment{'h', 't', 't', 'p', ':', '/', '/'}; }, 1, 0},
        ExifCase{"Empty", [] { return Segment{}; }, 1, 0},
        ExifCase{"HeaderOnly", [] { return Segment{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}; }, 1, 0},
        ExifCase{"UnknownByteOrder", Changed([](Segment& s) { s[6] = s[7] = 'X'; }), 1, 0},
        ExifCase{"NotTiff", Changed([](Segment& s) { s[8] = 43; }), 1, 0},
        ExifCase{"OrientationZero", Changed([](Segment& s) { s[kOrientationValue] = 0; }), 1, 100},
        ExifCase{"OrientationNine", Changed([](Segment& s) { s[kOrientationValue] = 9; }), 1, 100},
        ExifCase{"OrientationOutOfRangeInItsHighByte", Changed([](Segment& s) { s[kOrientationValue + 1] = 1; }), 1, 100},
        ExifCase{"OrientationOfAnotherType", Changed([](Segment& s) { s[kOrientationType] = 4; }), 1, 100},
        ExifCase{"OrientationCountedTwice", Changed([](Segment& s) { s[kOrientationCount] = 2; }), 1, 100},
        ExifCase{"FirstIfdPastTheEnd", Changed([](Segment& s) { PutWord(s, kIfd0Offset, 0xFFFFFFF0); }), 1, 0},
        ExifCase{"EntriesPastTheEnd", Changed([](Segment& s) { s[kIfd0Count] = s[kIfd0Count + 1] = 0xFF; }), 1, 0},
        ExifCase{"CutInTheOrientationEntry", Changed([](Segment& s) { s.resize(kOrientationValue); }), 1, 0},
        ExifCase{"SecondIfdPastTheEnd", Changed([](Segment& s) { PutWord(s, kNextIfd, 0x7FFFFFFF); }), 6, 0},
        // IFD1 linked back to IFD0, which links to IFD1 again: read once each, no loop.
        ExifCase{"IfdChainInALoop", Changed([](Segment& s) { PutWord(s, kIfd1 + 2 + 3 * 12, 8); }), 6, 100},
        ExifCase{"SecondIfdIsTheFirst", Changed([](Segment& s) { PutWord(s, kNextIfd, 8); }), 6, 0},
        ExifCase{"ThumbnailPastTheEnd", Changed([](Segment& s) { s.pop_back(); }), 6, 0},
        ExifCase{"ThumbnailLengthHuge", Changed([](Segment& s) { PutWord(s, kThumbnailLengthValue, 0xFFFFFFFF); }), 6, 0},
        // An offset that wraps round past 2^32 back into the segment.
        ExifCase{"ThumbnailOffsetWrapsRound", Changed([](Segment& s) { PutWord(s, kThumbnailOffsetValue, 0xFFFFFFF0); }), 6,
                 0},
        ExifCase{"ThumbnailOffsetZero", Changed([](Segment& s) { PutWord(s, kThumbnailOffsetValue, 0); }), 6, 0}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
