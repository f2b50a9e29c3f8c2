/*
 * Pulls the orientation and the embedded thumbnail out of an EXIF APP1 segment. After the six-byte
 * Exif header the rest is read as a TIFF block: Tiff settles its byte order and gives 16- and
 * 32-bit reads, ReadDirectory walks one IFD and hands each entry to a callback, and ReadExif reads
 * the first IFD for the orientation and the second for the thumbnail. ReadOrder must succeed
 * before any other read, since it sets the byte order and proves the 8-byte header is there.
 */
#include "album_exif.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kThumbnailOffsetTag = 0x0201, kThumbnailLengthTag = 0x0202;
constexpr std::uint16_t kShort = 3, kLong = 4;
constexpr std::size_t kEntrySize = 12;

// The TIFF structure inside the segment: its byte order and bounded reads.
class Tiff {
public:
    explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Accepts only "II" (little-endian) or "MM" (big-endian) followed by the number 42; the 8
    // bytes checked first also cover the first IFD's offset at 4, which ReadExif reads without a
    // further check.
    bool ReadOrder()
    {
        if (bytes_.size() < 8)
            return false;
        if (bytes_[0] == 'I' && bytes_[1] == 'I')
            little_ = true;
        else if (bytes_[0] != 'M' || bytes_[1] != 'M')
            return false;
        return Half(2) == 42;
    }

    // Written as size <= size - offset so that no sum can overflow: with 100 bytes, Holds(96, 4)
    // is true and Holds(97, 4) is false.
    bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }

    // Callers check the bounds with Holds first.
    std::uint16_t Half(std::size_t at) const
    {
        const unsigned a = bytes_[at], b = bytes_[at + 1];
        return static_cast<std::uint16_t>(little_ ? b << 8 | a : a << 8 | b);
    }
    std::uint32_t Word(std::size_t at) const
    {
        const std::uint32_t first = Half(at), second = Half(at + 2);
        return little_ ? second << 16 | first : first << 16 | second;
    }

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool little_ = false;
};

// One IFD's entries, each handed to `visit(tag, type, count, valueAt)`; the
// offset of the next IFD, or 0 when there is none or this one is malformed.
template <typename Visit>
std::uint32_t ReadDirectory(const Tiff& tiff, std::uint32_t at, Visit visit)
{
    if (!tiff.Holds(at, 2))
        return 0;
    const std::uint16_t entries = tiff.Half(at);
    // The entries and the 4-byte next-IFD offset after them must all fit: 3 entries need 2 + 36 +
    // 4 = 42 bytes from at.
    if (!tiff.Holds(at + 2, std::uint64_t{entries} * kEntrySize + 4))
        return 0;
    for (std::uint16_t i = 0; i < entries; ++i) {
        // Each entry is 12 bytes: tag, type, count, then 4 bytes that hold a single SHORT or LONG
        // value in place, so valueAt is entry + 8.
        const std::size_t entry = at + 2 + i * kEntrySize;
        visit(tiff.Half(entry), tiff.Half(entry + 2), tiff.Word(entry + 4), entry + 8);
    }
    return tiff.Word(at + 2 + std::size_t{entries} * kEntrySize);
}

}  // namespace

ExifFacts ReadExif(std::span<const std::uint8_t> segment)
{
    ExifFacts facts;
    if (segment.size() < kExifHeader.size() || !std::equal(kExifHeader.begin(), kExifHeader.end(), segment.begin()))
        return facts;
    Tiff tiff(segment.subspan(kExifHeader.size()));
    if (!tiff.ReadOrder())
        return facts;

    const std::uint32_t next = ReadDirectory(tiff, tiff.Word(4), [&](auto tag, auto type, auto count, std::size_t value) {
        if (tag == kOrientationTag && type == kShort && count == 1) {
            const int orientation = tiff.Half(value);
            if (orientation >= 1 && orientation <= 8)
                facts.orientation = orientation;
        }
    });
    // The second IFD describes the thumbnail: where its JPEG starts and how long it is.
    std::uint64_t offset = 0, length = 0;
    if (next != 0) {
        ReadDirectory(tiff, next, [&](auto tag, auto type, auto count, std::size_t value) {
            // Only a single SHORT or LONG is taken, and its value lies inside the entry, so the
            // directory's own bound check covers it.
            if (count != 1 || (type != kShort && type != kLong))
                return;
            const std::uint32_t number = type == kShort ? tiff.Half(value) : tiff.Word(value);
            if (tag == kThumbnailOffsetTag)
                offset = number;
            else if (tag == kThumbnailLengthTag)
                length = number;
        });
    }
    // The offset counts from the TIFF block's start; a zero offset or length means no thumbnail,
    // and one that runs past the segment is dropped.
    if (offset != 0 && length != 0 && tiff.Holds(offset, length))
        facts.thumbnail = tiff.bytes().subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    return facts;
}
