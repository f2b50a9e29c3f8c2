// JPEG pictures through libjpeg, a row at a time, at the smallest of its
// scales (1/2, 1/4, 1/8) whose output still covers the area they are shown in.
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <unistd.h>

#include "album_decode.h"

namespace {

// libjpeg's own memory for one picture. A baseline picture needs little at any
// size; a progressive one needs all its coefficients at once (about 3 bytes a
// pixel in the usual 4:2:0 sampling). The bound lets a 12-megapixel phone photo
// through (36 MB) and refuses a larger one rather than let it exhaust the
// handheld's memory; every other picture stays within a few hundred KiB.
constexpr long kJpegMemory = 40 * 1024 * 1024;
constexpr std::size_t kInputBuffer = 16 * 1024;

// What the reading frame below hands its rows to; as with PNG, its calls
// return before libjpeg is entered again.
class JpegRows {
public:
    virtual ~JpegRows() = default;
    // The picture's size: the scale denominator to decode at (1, 2, 4 or 8),
    // or 0 to refuse it.
    virtual int Scale(JDIMENSION width, JDIMENSION height) = 0;
    // The decoded size: a buffer for one row of 4-byte pixels (blue, green,
    // red, unused), or null to refuse.
    virtual JSAMPLE* Begin(JDIMENSION width, JDIMENSION height) = 0;
    virtual void Row(int y) = 0;
};

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool overlong;  // the read budget ran out
};

void KeepError(j_common_ptr info)
{
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Reads the file through a buffer from libjpeg's own memory pool. A file that
// ends before the picture does is an error, not a grey remainder.
struct FileSource {
    jpeg_source_mgr manager;
    int fd;
    JOCTET* buffer;
    std::uint64_t budget;  // bytes that may still be read
};

void StartSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<FileSource*>(info->src);
    if (source->budget < kInputBuffer) {
        reinterpret_cast<JpegFailure*>(info->err)->overlong = true;
        ERREXIT(info, JERR_INPUT_EOF);
    }
    ssize_t got;
    do
        got = read(source->fd, source->buffer, kInputBuffer);
    while (got == -1 && errno == EINTR);
    if (got <= 0)
        ERREXIT(info, JERR_INPUT_EOF);
    source->budget -= static_cast<std::uint64_t>(got);
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipSource(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillSource(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void EndSource(j_decompress_ptr) {}

// The frame libjpeg's errors jump back to: it holds nothing with a destructor.
// False when libjpeg refused the file (its message in failure.message, and
// its code in failure.manager.msg_code) or the receiver refused the picture.
bool ReadJpegRows(int fd, JpegFailure& failure, JpegRows& rows)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = KeepError;
    failure.manager.output_message = IgnoreMessage;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemory;
    auto* source = static_cast<FileSource*>(
        info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(FileSource)));
    source->manager = {};
    source->manager.init_source = StartSource;
    source->manager.fill_input_buffer = FillSource;
    source->manager.skip_input_data = SkipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = EndSource;
    source->fd = fd;
    source->budget = ReadBudget(0, 0, 0);
    source->buffer = static_cast<JOCTET*>(
        info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, kInputBuffer));
    info.src = &source->manager;

    jpeg_read_header(&info, TRUE);
    const int denominator = rows.Scale(info.image_width, info.image_height);
    if (denominator == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Coded data beyond twice the raw pixels is not a picture's.
    source->budget = ReadBudget(info.image_width, info.image_height, info.num_components);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denominator);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    JSAMPLE* buffer = rows.Begin(info.output_width, info.output_height);
    if (buffer == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, &buffer, 1);
        rows.Row(y);
    }
    // What follows the last row is not read.
    jpeg_destroy_decompress(&info);
    return true;
}

class JpegToScreen : public JpegRows {
public:
    explicit JpegToScreen(const PictureTarget& target) : target_(target) {}

    int Scale(JDIMENSION width, JDIMENSION height) override
    {
        reason_ = SizeReason(width, height);
        if (!reason_.empty())
            return 0;
        width_ = static_cast<int>(width), height_ = static_cast<int>(height);
        // The camera's size is decoded whole, so that its thumbnail samples its pixels.
        if (width_ == 320 && height_ == 240)
            return 1;
        // A scale whose output is at least the picture's fitted size each way.
        const FittedSize fitted = FitInto(target_.area, width_, height_);
        for (int denominator : {8, 4, 2}) {
            if ((width_ + denominator - 1) / denominator >= fitted.width &&
                (height_ + denominator - 1) / denominator >= fitted.height)
                return denominator;
        }
        return 1;
    }

    JSAMPLE* Begin(JDIMENSION width, JDIMENSION height) override
    {
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        scaler_.emplace(target_.pixels, target_.pitch, target_.area, width_, height_, w, h);
        row_.resize(width);
        return reinterpret_cast<JSAMPLE*>(row_.data());
    }

    void Row(int y) override
    {
        if (!scaler_->WantsRow(y))
            return;
        // Blue, green, red, unused in memory: 0xXXRRGGBB as a little-endian word.
        for (std::uint32_t& pixel : row_)
            pixel &= 0xFFFFFF;
        scaler_->AddRow(y, row_.data(), static_cast<int>(row_.size()));
    }

    void Finish() { scaler_->Finish(); }
    const std::string& reason() const { return reason_; }

private:
    PictureTarget target_;
    std::string reason_;
    int width_ = 0, height_ = 0;
    std::optional<PictureScaler> scaler_;
    std::vector<std::uint32_t> row_;
};

}  // namespace

std::string DrawJpeg(int fd, const PictureTarget& target)
{
    JpegFailure failure{};
    JpegToScreen screen(target);
    if (!ReadJpegRows(fd, failure, screen)) {
        if (!screen.reason().empty())
            return screen.reason();
        if (failure.overlong)
            return kOverlongReason;
        switch (failure.manager.msg_code) {
        case JERR_INPUT_EOF: return "the picture is cut short";
        case JERR_NO_BACKING_STORE:
        case JERR_OUT_OF_MEMORY: return "a progressive JPEG too large for the handheld's memory";
        default: return failure.message[0] != '\0' ? failure.message : "not a JPEG picture";
        }
    }
    screen.Finish();
    return "";
}
