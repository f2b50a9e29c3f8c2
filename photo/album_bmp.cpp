// BMP pictures, read row by row after their header has been checked against
// the file: 1, 4 and 8 bits with a palette (plain or run-length coded), 16 and
// 32 bits with default or given colour masks, 24 bits; the oldest 12-byte
// header and the later ones; rows stored bottom first or top first.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "album_decode.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the oldest header, with 16-bit sizes
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestHeaderSize = 124;
constexpr std::uint32_t kUncompressed = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3;
constexpr const char* kOtherKind = "a kind of BMP this program does not show";
constexpr const char* kCutShort = "the picture is cut short";
constexpr const char* kUnreadable = "the picture could not be read";

std::uint32_t Little(const std::uint8_t* bytes, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Reads the file forwards through a buffer.
class FileBytes {
public:
    explicit FileBytes(int fd) : fd_(fd), buffer_(64 * 1024) {}

    bool Seek(std::uint64_t offset)
    {
        begin_ = end_ = 0;
        filled_ = 0;
        return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != -1;
    }

    bool Read(std::uint8_t* into, std::size_t count)
    {
        while (count > 0) {
            if (begin_ == end_ && !Fill())
                return false;
            const std::size_t part = std::min(count, end_ - begin_);
            std::copy_n(buffer_.data() + begin_, part, into);
            begin_ += part, into += part, count -= part;
        }
        return true;
    }

    // The next byte, or -1 at the end of the file.
    int Byte() { return begin_ < end_ || Fill() ? buffer_[begin_++] : -1; }

    // Bytes read through the buffer since the last seek.
    std::uint64_t Consumed() const { return filled_ - (end_ - begin_); }

private:
    bool Fill()
    {
        ssize_t got;
        do
            got = read(fd_, buffer_.data(), buffer_.size());
        while (got == -1 && errno == EINTR);
        begin_ = 0;
        end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        filled_ += end_;
        return end_ > 0;
    }

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t filled_ = 0;
};

// One colour channel of a 16- or 32-bit pixel, to 8 bits: more bits are cut
// to their top 8; fewer are widened to the full range by repeating their top
// bits below them, as viewers do (5 bits of all ones are 255, not 248).
struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        bits = std::popcount(mask);
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits == 0)
            return 0;  // a channel the file leaves out
        if (bits >= 8)
            return value >> (bits - 8) & 0xFF;
        std::uint32_t widened = value << (8 - bits);
        for (int filled = bits; filled < 8; filled += bits)
            widened |= widened >> bits;
        return widened & 0xFF;
    }
};

struct Header {
    std::int64_t width = 0, height = 0;
    bool topFirst = false;
    int depth = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t dataOffset = 0;
    std::array<std::uint32_t, 256> palette{};  // entries past the file's stay black
    Channel red, green, blue;
};

// Reads and checks the headers and the palette; "" or the reason.
std::string ReadHeader(int fd, std::uint64_t fileSize, Header& h)
{
    std::array<std::uint8_t, kFileHeaderSize + kLargestHeaderSize + 12> bytes{};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, bytes.size()));
    if (fileSize < kFileHeaderSize + kCoreHeaderSize || pread(fd, bytes.data(), wanted, 0) != static_cast<ssize_t>(wanted))
        return kCutShort;
    h.dataOffset = Little(&bytes[10], 4);
    const std::uint32_t infoSize = Little(&bytes[14], 4);
    std::uint32_t paletteEntries = 0, entrySize = 4;
    std::uint64_t paletteAt = kFileHeaderSize + infoSize;
    if (infoSize == kCoreHeaderSize) {
        h.width = Little(&bytes[18], 2);
        h.height = Little(&bytes[20], 2);
        h.depth = static_cast<int>(Little(&bytes[24], 2));
        entrySize = 3;
    } else if (infoSize >= kInfoHeaderSize && infoSize <= kLargestHeaderSize) {
        if (fileSize < kFileHeaderSize + infoSize)
            return kCutShort;
        h.width = static_cast<std::int32_t>(Little(&bytes[18], 4));
        const auto height = static_cast<std::int32_t>(Little(&bytes[22], 4));
        h.topFirst = height < 0;  // a negative height stores the rows top first
        h.height = std::llabs(height);
        h.depth = static_cast<int>(Little(&bytes[28], 2));
        h.compression = Little(&bytes[30], 4);
        paletteEntries = Little(&bytes[46], 4);
        if (h.compression == kBitFields) {
            // The masks end the later headers, or follow the 40-byte one.
            if (infoSize == kInfoHeaderSize)
                paletteAt += 12;
            h.red = Channel(Little(&bytes[54], 4));
            h.green = Channel(Little(&bytes[58], 4));
            h.blue = Channel(Little(&bytes[62], 4));
        }
    } else {
        return kOtherKind;
    }
    if (const std::string reason = SizeReason(h.width, h.height); !reason.empty())
        return reason;

    const bool paletted = h.depth == 1 || h.depth == 4 || h.depth == 8;
    const bool known = (h.compression == kUncompressed && (paletted || h.depth == 16 || h.depth == 24 || h.depth == 32)) ||
                       (h.compression == kRunLength8 && h.depth == 8) || (h.compression == kRunLength4 && h.depth == 4) ||
                       (h.compression == kBitFields && (h.depth == 16 || h.depth == 32));
    if (!known || h.dataOffset < paletteAt)
        return kOtherKind;
    if (h.compression == kUncompressed && h.depth == 16)
        h.red = Channel(0x7C00), h.green = Channel(0x03E0), h.blue = Channel(0x001F);
    if (h.compression == kUncompressed && h.depth == 32)
        h.red = Channel(0xFF0000), h.green = Channel(0xFF00), h.blue = Channel(0xFF);

    if (paletted) {
        const std::uint32_t full = 1u << h.depth;
        if (paletteEntries == 0 || paletteEntries > full)
            paletteEntries = full;
        // Only what lies between the headers and the pixels.
        paletteEntries = std::min<std::uint64_t>(paletteEntries, (h.dataOffset - paletteAt) / entrySize);
        std::array<std::uint8_t, 256 * 4> entries{};
        const std::size_t size = paletteEntries * entrySize;
        if (pread(fd, entries.data(), size, static_cast<off_t>(paletteAt)) != static_cast<ssize_t>(size))
            return kCutShort;
        for (std::uint32_t i = 0; i < paletteEntries; ++i) {
            const std::uint8_t* e = &entries[i * entrySize];
            h.palette[i] = static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
        }
    }
    return "";
}

}  // namespace

// One stored row of an uncompressed picture into screen words. Kept out of
// line and out of the unnamed namespace, so that the handheld build's check of
// per-pixel code finds it by name.
[[gnu::noinline]] static void ConvertRow(const Header& h, const std::uint8_t* bytes, std::uint32_t* row, int width)
{
    switch (h.depth) {
    case 24:
        for (int x = 0; x < width; ++x, bytes += 3)
            row[x] = static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[0];
        break;
    case 32:
    case 16: {
        const int size = h.depth / 8;
        for (int x = 0; x < width; ++x, bytes += size) {
            const std::uint32_t p = Little(bytes, size);
            row[x] = h.red(p) << 16 | h.green(p) << 8 | h.blue(p);
        }
        break;
    }
    default: {  // 1, 4 or 8 bits of palette index, the leftmost pixel in the high bits
        const unsigned mask = (1u << h.depth) - 1;
        int shift = 8 - h.depth;
        for (int x = 0; x < width; ++x) {
            row[x] = h.palette[static_cast<unsigned>(*bytes >> shift) & mask];
            shift -= h.depth;
            if (shift < 0) {
                shift = 8 - h.depth;
                ++bytes;
            }
        }
        break;
    }
    }
}

namespace {

// Rows are stored padded to whole 4-byte words. A file cut short shows the
// rows it holds.
PictureResult DrawUncompressed(FileBytes& file, std::uint64_t fileSize, const Header& h, PictureScaler& scaler)
{
    const auto width = static_cast<std::size_t>(h.width);
    const std::uint64_t rowBytes = (width * static_cast<std::uint64_t>(h.depth) + 31) / 32 * 4;
    const std::uint64_t held = fileSize > h.dataOffset ? (fileSize - h.dataOffset) / rowBytes : 0;
    if (held == 0)
        return Refused(kCutShort);
    const int rows = static_cast<int>(std::min<std::uint64_t>(held, static_cast<std::uint64_t>(h.height)));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes));
    std::vector<std::uint32_t> row(width);
    if (!file.Seek(h.dataOffset))
        return Refused(kUnreadable);
    for (int stored = 0; stored < rows; ++stored) {
        const int y = h.topFirst ? stored : static_cast<int>(h.height) - 1 - stored;
        if (!file.Read(bytes.data(), bytes.size()))
            return stored == 0 ? Refused(kUnreadable) : Damaged(kUnreadable);
        if (!scaler.WantsRow(y))
            continue;
        ConvertRow(h, bytes.data(), row.data(), static_cast<int>(width));
        scaler.AddRow(y, row.data(), static_cast<int>(width));
    }
    return rows < h.height ? Damaged(kCutShort) : PictureResult{};
}

// Run-length coded rows: pairs of (count, index) runs and escapes for the end
// of a row, the end of the picture, a jump ahead and a stretch of plain
// indices. Pixels a jump passes over, and runs past a row's end, stay at
// index 0 or are dropped. Coding cut short shows what it reached, the rest
// of the picture black.
PictureResult DrawRunLength(FileBytes& file, const Header& h, PictureScaler& scaler)
{
    const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
    const bool four = h.compression == kRunLength4;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    int stored = 0, x = 0;
    // Emits the current row and starts the next, blank.
    const auto nextRow = [&] {
        const int y = h.topFirst ? stored : height - 1 - stored;
        if (scaler.WantsRow(y)) {
            for (int i = 0; i < width; ++i)
                row[static_cast<std::size_t>(i)] = h.palette[indices[static_cast<std::size_t>(i)]];
            scaler.AddRow(y, row.data(), width);
        }
        std::fill(indices.begin(), indices.end(), 0);
        ++stored;
        x = 0;
    };
    const auto put = [&](int index) {
        if (x < width)
            indices[static_cast<std::size_t>(x++)] = static_cast<std::uint8_t>(index);
    };
    // Ends a picture whose coding stops early: the row reached is shown, the rest stays black.
    const auto cutShort = [&] {
        if (stored == 0 && x == 0)
            return Refused(kCutShort);
        if (x > 0)
            nextRow();
        return Damaged(kCutShort);
    };
    if (!file.Seek(h.dataOffset))
        return Refused(kUnreadable);
    const std::uint64_t budget = ReadBudget(width, height, 1);
    while (stored < height) {
        if (file.Consumed() > budget)
            return Refused(kOverlongReason);
        const int count = file.Byte(), value = file.Byte();
        if (value < 0)
            return cutShort();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {
            nextRow();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int right = file.Byte(), down = file.Byte();
            if (down < 0)
                return cutShort();
            for (int i = 0; i < down && stored < height; ++i) {
                const int column = x;
                nextRow();
                x = column;
            }
            x = std::min(x + right, width);
        } else {
            // `value` plain indices, padded to a whole number of 16-bit words.
            const int bytes = four ? (value + 1) / 2 : value;
            for (int i = 0; i < bytes; ++i) {
                const int b = file.Byte();
                if (b < 0)
                    return cutShort();
                if (four) {
                    put(b >> 4);
                    if (2 * i + 1 < value)
                        put(b & 15);
                } else {
                    put(b);
                }
            }
            if (bytes % 2 == 1 && file.Byte() < 0)
                return cutShort();
        }
    }
    while (stored < height)
        nextRow();
    return {};
}

}  // namespace

PictureResult DrawBmp(int fd, std::uint64_t fileSize, const PictureTarget& target)
{
    Header h;
    if (std::string reason = ReadHeader(fd, fileSize, h); !reason.empty())
        return Refused(reason);
    const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
    PictureScaler scaler(target.pixels, target.pitch, target.area, width, height, width, height);
    FileBytes file(fd);
    const bool runLength = h.compression == kRunLength8 || h.compression == kRunLength4;
    PictureResult result = runLength ? DrawRunLength(file, h, scaler) : DrawUncompressed(file, fileSize, h, scaler);
    if (result.outcome != PictureOutcome::Refused)
        scaler.Finish();
    return result;
}
