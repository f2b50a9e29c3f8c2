// PNG pictures through libpng, a row at a time: every colour type and depth
// widened or narrowed to 8-bit red, green and blue, transparency laid over
// black, interlaced pictures pass by pass (each pass's pixels go straight to
// their place on the screen, so no pass is held). Only the chunks that make
// the picture are read; every other chunk (text, colour profiles...) is
// passed over unkept.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <png.h>
#include <unistd.h>

#include "album_decode.h"

namespace {

// What the reading frame below hands its rows to. Its calls return before
// libpng is entered again, so a libpng error never jumps over them.
class PngRows {
public:
    virtual ~PngRows() = default;
    // The picture's size, before libpng sets anything up for it: false refuses
    // it (with the reason kept by the receiver).
    virtual bool Size(png_uint_32 width, png_uint_32 height) = 0;
    // The decoded row length: a buffer for one row.
    virtual png_bytep Begin(png_size_t rowBytes, int channels) = 0;
    // The `count` pixels of row `y` that stand at x0, x0 + step, ...
    virtual void Row(int y, int count, int x0, int step) = 0;
};

// The largest chunk libpng may take, other than the pixel data, and how
// many side chunks it may keep: a chunk that claims more is an error, not a
// request to allocate it. The picture's own chunks (palette, transparency)
// are at most 768 bytes.
constexpr png_alloc_size_t kLargestChunk = 1 << 20;
constexpr png_uint_32 kKeptChunks = 32;
constexpr const char* kCutShort = "the picture is cut short";

// libpng takes the pixel data this many bytes at a time: of a file cut
// short, the rows of all but the last piece are shown.
constexpr std::size_t kDataPiece = 1024;

struct PngIo {
    int fd;
    std::uint64_t budget;  // bytes that may still be read
    std::vector<png_byte> buffer;
    std::size_t begin, end;  // what of the buffer is still to be read
    char message[128];
    char damage[128];  // the first sign of damaged data libpng decoded on through
    bool rows;         // a row has been shown
    bool cutShort;     // the file ended before the picture did
};

void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->budget)
        png_error(png, kOverlongReason);
    io->budget -= length;
    while (length > 0) {
        if (io->begin == io->end) {
            const ssize_t got = io->cutShort ? 0 : read(io->fd, io->buffer.data(), io->buffer.size());
            if (got <= 0) {
                // libpng reads ahead: zeros stand in for what is missing, so that
                // the rows already read in are decoded, and no later row is shown.
                io->cutShort = true;
                std::memset(data, 0, length);
                return;
            }
            io->begin = 0;
            io->end = static_cast<std::size_t>(got);
        }
        const std::size_t part = std::min(length, io->end - io->begin);
        std::memcpy(data, io->buffer.data() + io->begin, part);
        io->begin += part, data += part, length -= part;
    }
}

void KeepError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::strncpy(io->message, message, sizeof io->message - 1);
    png_longjmp(png, 1);
}

// Of libpng's warnings, a checksum that does not match says the data is damaged.
void KeepWarning(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    if (io->damage[0] == '\0' && std::strstr(message, "CRC error") != nullptr)
        std::strncpy(io->damage, message, sizeof io->damage - 1);
}

// The frame libpng's errors jump back to: it holds nothing with a destructor.
// Refused when libpng refused the file before any row (its message in
// io.message) or the receiver refused the picture (io.message left empty);
// Damaged when the data broke after a row was decoded (io.message) or
// libpng decoded on through a bad checksum (io.damage).
PictureOutcome ReadPngRows(PngIo& io, PngRows& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, KeepError, KeepWarning);
    if (png == nullptr)
        return PictureOutcome::Refused;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return io.rows ? PictureOutcome::Damaged : PictureOutcome::Refused;
    }
    png_set_read_fn(png, &io, ReadFromFile);
    // libpng's limits are errors, not warnings to carry on from.
    png_set_user_limits(png, kLargestSide, kLargestSide);
    png_set_chunk_malloc_max(png, kLargestChunk);
    png_set_chunk_cache_max(png, kKeptChunks);
    png_set_benign_errors(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // A damaged checksum of the picture's own chunks is reported, and what decodes shown.
    png_set_crc_action(png, PNG_CRC_WARN_USE, PNG_CRC_QUIET_USE);
    png_set_compression_buffer_size(png, kDataPiece);  // for reading: the pieces of pixel data
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!rows.Size(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PictureOutcome::Refused;
    }
    // Up to 8 bytes a pixel (16-bit red, green, blue and alpha) before compression.
    io.budget = ReadBudget(width, height, 8);
    png_set_expand(png);  // palette, grey below 8 bits and transparency colours to full channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_bytep buffer = rows.Begin(png_get_rowbytes(png, info), png_get_channels(png, info));
    if (buffer == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PictureOutcome::Refused;
    }
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const png_uint_32 passRows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns == 0 || passRows == 0)
            continue;  // libpng skips empty passes too
        for (png_uint_32 r = 0; r < passRows; ++r) {
            png_read_row(png, buffer, nullptr);
            if (io.cutShort) {
                png_destroy_read_struct(&png, &info, nullptr);
                return io.rows ? PictureOutcome::Damaged : PictureOutcome::Refused;
            }
            io.rows = true;
            if (interlaced) {
                rows.Row(static_cast<int>(PNG_ROW_FROM_PASS_ROW(r, pass)), static_cast<int>(columns),
                         static_cast<int>(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass));
            } else {
                rows.Row(static_cast<int>(r), static_cast<int>(columns), 0, 1);
            }
        }
    }
    // The rest of the file (what follows the pixels) is not read.
    png_destroy_read_struct(&png, &info, nullptr);
    return io.damage[0] != '\0' ? PictureOutcome::Damaged : PictureOutcome::Shown;
}

class PngToScreen : public PngRows {
public:
    explicit PngToScreen(const PictureTarget& target) : target_(target) {}

    bool Size(png_uint_32 width, png_uint_32 height) override
    {
        width_ = static_cast<int>(width), height_ = static_cast<int>(height);
        return true;  // checked before libpng started
    }

    png_bytep Begin(png_size_t rowBytes, int channels) override
    {
        channels_ = channels;
        try {
            scaler_.emplace(target_.pixels, target_.pitch, target_.area, width_, height_, width_, height_);
            bytes_.resize(rowBytes);
            row_.resize(static_cast<std::size_t>(width_));
        } catch (const std::bad_alloc&) {
            noMemory_ = true;
            return nullptr;
        }
        return bytes_.data();
    }

    void Row(int y, int count, int x0, int step) override
    {
        if (!scaler_->WantsRow(y))
            return;
        const png_byte* p = bytes_.data();
        for (int i = 0; i < count; ++i, p += channels_) {
            std::uint32_t r = p[0], g = p[1], b = p[2];
            if (channels_ == 4 && p[3] != 255) {
                // Over black: each channel times the opacity.
                const std::uint32_t a = p[3];
                r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
            }
            row_[static_cast<std::size_t>(i)] = r << 16 | g << 8 | b;
        }
        scaler_->AddRow(y, row_.data(), count, x0, step);
    }

    void Finish() { scaler_->Finish(); }
    bool noMemory() const { return noMemory_; }

private:
    PictureTarget target_;
    bool noMemory_ = false;
    int width_ = 0, height_ = 0;
    int channels_ = 3;
    std::optional<PictureScaler> scaler_;
    std::vector<png_byte> bytes_;
    std::vector<std::uint32_t> row_;
};

}  // namespace

PictureResult DrawPng(int fd, const PictureTarget& target)
{
    // The size, from the header chunk that must come first, is checked before libpng sees the file.
    std::array<std::uint8_t, 24> header{};
    if (pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        return Refused(kCutShort);
    const auto word = [&](std::size_t at) {
        return std::int64_t{header[at]} << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    if (std::memcmp(&header[12], "IHDR", 4) == 0) {
        if (std::string reason = SizeReason(word(16), word(20)); !reason.empty())
            return Refused(reason);
    }
    PngIo io{fd, ReadBudget(0, 0, 0), std::vector<png_byte>(64 * 1024), 0, 0, {}, {}, false, false};
    PngToScreen screen(target);
    switch (ReadPngRows(io, screen)) {
    case PictureOutcome::Shown:
        screen.Finish();
        return {};
    case PictureOutcome::Damaged:
        screen.Finish();
        return Damaged(io.cutShort ? kCutShort : io.damage[0] != '\0' ? io.damage : io.message);
    case PictureOutcome::Refused:
        break;
    }
    if (io.cutShort)
        return Refused(kCutShort);
    if (screen.noMemory())
        return Refused(kNoMemoryReason);
    return Refused(io.message[0] != '\0' ? io.message : "not a PNG picture");
}
