// PNG pictures through libpng, a row at a time: every colour type and depth
// widened or narrowed to 8-bit red, green and blue, transparency laid over
// black, interlaced pictures pass by pass (each pass's pixels go straight to
// their place on the screen, so no pass is held).
#include <csetjmp>
#include <cstring>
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

struct PngIo {
    int fd;
    std::uint64_t budget;  // bytes that may still be read
    char message[128];
};

void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->budget)
        png_error(png, kOverlongReason);
    io->budget -= length;
    while (length > 0) {
        const ssize_t got = read(io->fd, data, length);
        if (got <= 0)
            png_error(png, "the picture is cut short");
        data += got;
        length -= static_cast<png_size_t>(got);
    }
}

void KeepError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::strncpy(io->message, message, sizeof io->message - 1);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The frame libpng's errors jump back to: it holds nothing with a destructor.
// False when libpng refused the file (its message in io.message) or the
// receiver refused the picture (io.message left empty).
bool ReadPngRows(PngIo& io, PngRows& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, KeepError, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, ReadFromFile);
    // Text and other side chunks are kept only when small.
    png_set_chunk_malloc_max(png, 1 << 20);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!rows.Size(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Up to 8 bytes a pixel (16-bit red, green, blue and alpha) before compression.
    io.budget = ReadBudget(width, height, 8);
    png_set_expand(png);  // palette, grey below 8 bits and transparency colours to full channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_bytep buffer = rows.Begin(png_get_rowbytes(png, info), png_get_channels(png, info));
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const png_uint_32 passRows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns == 0 || passRows == 0)
            continue;  // libpng skips empty passes too
        for (png_uint_32 r = 0; r < passRows; ++r) {
            png_read_row(png, buffer, nullptr);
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
    return true;
}

class PngToScreen : public PngRows {
public:
    explicit PngToScreen(const PictureTarget& target) : target_(target) {}

    bool Size(png_uint_32 width, png_uint_32 height) override
    {
        reason_ = SizeReason(width, height);
        width_ = static_cast<int>(width), height_ = static_cast<int>(height);
        return reason_.empty();
    }

    png_bytep Begin(png_size_t rowBytes, int channels) override
    {
        channels_ = channels;
        scaler_.emplace(target_.pixels, target_.pitch, target_.area, width_, height_, width_, height_);
        bytes_.resize(rowBytes);
        row_.resize(static_cast<std::size_t>(width_));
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
    const std::string& reason() const { return reason_; }

private:
    PictureTarget target_;
    std::string reason_;
    int width_ = 0, height_ = 0;
    int channels_ = 3;
    std::optional<PictureScaler> scaler_;
    std::vector<png_byte> bytes_;
    std::vector<std::uint32_t> row_;
};

}  // namespace

std::string DrawPng(int fd, const PictureTarget& target)
{
    PngIo io{fd, ReadBudget(0, 0, 0), {}};
    PngToScreen screen(target);
    if (!ReadPngRows(io, screen))
        return !screen.reason().empty() ? screen.reason() : io.message[0] != '\0' ? io.message : "not a PNG picture";
    screen.Finish();
    return "";
}
