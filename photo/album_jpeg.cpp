// JPEG pictures through libjpeg, a row at a time, at the smallest of its
// scales (1/2, 1/4, 1/8) whose output still covers the area they are shown in,
// turned upright by their EXIF orientation. A page shows a photo's embedded
// thumbnail instead when it covers the slot with the photo's proportions.
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <unistd.h>

#include "album_decode.h"
#include "album_exif.h"

namespace {

// libjpeg's own memory for one picture. A baseline picture needs little at any
// size; a progressive one needs all its coefficients at once (about 3 bytes a
// pixel in the usual 4:2:0 sampling). Beside the program, the handheld's 64 MiB
// hold 16 MiB of them (measured in the virtual handheld under a 64 MiB address
// space): a 5-megapixel photo such as 2592x1944 (15 MB). A larger one is
// refused by this bound, before it can exhaust the handheld's memory.
constexpr long kJpegMemory = 16 * 1024 * 1024;
constexpr std::size_t kInputBuffer = 16 * 1024;
// Each scan of a picture walks all the blocks of its components, however few
// bytes it holds. Common progressive codings visit each block 5 to 6 times in
// all their scans; more than this many visits is not a picture but a way to
// hold the album for minutes.
constexpr long kScanVisitsPerBlock = 12;
// An embedded thumbnail stands in for the photo when its proportions are the
// photo's within this many per cent (phones keep 160x120 for 4:3 photos and
// pad it with black for other shapes).
constexpr int kThumbnailSlackPercent = 3;

constexpr const char* kTooManyScans = "its scans go on far beyond what its size needs";
constexpr const char* kCutShort = "the picture is cut short";

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];  // the first warning: the data is damaged
    bool overlong;                  // the read budget ran out
    bool tooManyScans;
    bool cutShort;  // the file ended before the picture did
    bool noMemory;
    long scanVisits;  // blocks the scans so far walk
    long scanBudget;
    int lastScan;
};

JpegFailure& FailureOf(j_common_ptr info)
{
    return *reinterpret_cast<JpegFailure*>(info->err);
}

void KeepError(j_common_ptr info)
{
    info->err->format_message(info, FailureOf(info).message);
    std::longjmp(FailureOf(info).jump, 1);
}

// Warnings are what libjpeg says of damaged data it decodes on through.
void KeepWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;  // a trace message
    JpegFailure& failure = FailureOf(info);
    if (failure.warning[0] == '\0')
        info->err->format_message(info, failure.warning);
    ++info->err->num_warnings;
}

// Stops a decode whose scans walk too many blocks in all.
void WatchScans(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    JpegFailure& failure = FailureOf(common);
    if (info->input_scan_number == failure.lastScan)
        return;
    failure.lastScan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* component = info->cur_comp_info[i];
        failure.scanVisits += static_cast<long>(component->width_in_blocks) * static_cast<long>(component->height_in_blocks);
    }
    if (failure.scanVisits > failure.scanBudget) {
        failure.tooManyScans = true;
        ERREXIT(info, JERR_BAD_PROGRESSION);
    }
}

// Reads the file through a buffer from libjpeg's own memory pool. At the
// file's end it does as libjpeg's own sources do: a warning, and an end
// marker, so that what was decoded stays.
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
    JpegFailure& failure = FailureOf(reinterpret_cast<j_common_ptr>(info));
    if (source->budget < kInputBuffer) {
        failure.overlong = true;
        ERREXIT(info, JERR_INPUT_EOF);
    }
    ssize_t got = 0;
    if (!failure.cutShort) {
        do
            got = read(source->fd, source->buffer, kInputBuffer);
        while (got == -1 && errno == EINTR);
    }
    if (got <= 0) {
        if (!failure.cutShort)
            WARNMS(info, JWRN_JPEG_EOF);
        failure.cutShort = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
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
        if (FailureOf(reinterpret_cast<j_common_ptr>(info)).cutShort)
            return;  // the end marker put in its place is read next
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void EndSource(j_decompress_ptr) {}

void UseFile(jpeg_decompress_struct& info, int fd)
{
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    auto* source = static_cast<FileSource*>(info.mem->alloc_small(common, JPOOL_PERMANENT, sizeof(FileSource)));
    source->manager = {};
    source->manager.init_source = StartSource;
    source->manager.fill_input_buffer = FillSource;
    source->manager.skip_input_data = SkipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = EndSource;
    source->fd = fd;
    source->budget = ReadBudget(0, 0, 0);
    source->buffer = static_cast<JOCTET*>(info.mem->alloc_small(common, JPOOL_PERMANENT, kInputBuffer));
    info.src = &source->manager;
}

// A file, or bytes in memory (an embedded thumbnail).
struct JpegInput {
    int fd;
    std::span<const std::uint8_t> bytes;
};

// What the reading frame below hands the picture to; its calls return before
// libjpeg is entered again, and throw nothing.
class JpegRows {
public:
    enum class Plan { Refuse, Decode, Done };
    virtual ~JpegRows() = default;
    // The header has been read: the receiver sets the scale and output colour
    // space in `info`, refuses the picture, or has shown it another way.
    virtual Plan Header(jpeg_decompress_struct& info) = 0;
    // The decoded size: a buffer for one row of 4-byte pixels, or null to refuse.
    virtual JSAMPLE* Begin(JDIMENSION width, JDIMENSION height) = 0;
    virtual void Row(int y) = 0;
};

// The frame libjpeg's errors jump back to: it holds nothing with a destructor.
// Refused when libjpeg refused the file (its message in failure.message, its
// code in failure.manager.msg_code) or the receiver refused the picture;
// Damaged when libjpeg warned of damaged data (failure.warning).
PictureOutcome ReadJpegRows(JpegInput input, JpegFailure& failure, JpegRows& rows)
{
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = KeepError;
    failure.manager.emit_message = KeepWarning;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return PictureOutcome::Refused;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemory;
    progress.progress_monitor = WatchScans;
    info.progress = &progress;
    if (input.fd >= 0)
        UseFile(info, input.fd);
    else
        jpeg_mem_src(&info, input.bytes.data(), static_cast<unsigned long>(input.bytes.size()));
    // The EXIF data, for the orientation and the thumbnail: at most one segment's 64 KiB.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);

    jpeg_read_header(&info, TRUE);
    long blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += static_cast<long>(info.comp_info[c].width_in_blocks) * static_cast<long>(info.comp_info[c].height_in_blocks);
    failure.scanBudget = kScanVisitsPerBlock * blocks;
    JpegRows::Plan plan = JpegRows::Plan::Refuse;
    try {
        plan = rows.Header(info);
    } catch (const std::bad_alloc&) {
        failure.noMemory = true;
    }
    if (plan != JpegRows::Plan::Decode) {
        jpeg_destroy_decompress(&info);
        return plan == JpegRows::Plan::Done ? PictureOutcome::Shown : PictureOutcome::Refused;
    }
    // Coded data beyond twice the raw pixels is not a picture's.
    if (input.fd >= 0) {
        reinterpret_cast<FileSource*>(info.src)->budget =
            ReadBudget(info.image_width, info.image_height, info.num_components);
    }
    jpeg_start_decompress(&info);
    JSAMPLE* buffer = rows.Begin(info.output_width, info.output_height);
    if (buffer == nullptr) {
        jpeg_destroy_decompress(&info);
        return PictureOutcome::Refused;
    }
    // A picture in several scans has gathered what they hold, damaged or not,
    // and shows all its rows; a picture in one scan stops at the damage.
    const bool gathered = jpeg_has_multiple_scans(&info);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, &buffer, 1);
        if (!gathered && failure.warning[0] != '\0')
            break;
        rows.Row(y);
    }
    // What follows the last row is not read.
    jpeg_destroy_decompress(&info);
    return failure.warning[0] != '\0' ? PictureOutcome::Damaged : PictureOutcome::Shown;
}

// The photo's EXIF facts, from the first APP1 segment that holds them.
ExifFacts ExifOf(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1)
            return ReadExif({marker->data, marker->data_length});
    }
    return {};
}

// Draws a JPEG, or a photo's embedded thumbnail in its place (`photo` then
// gives the photo's stored size and orientation).
class JpegToScreen : public JpegRows {
public:
    struct Photo {
        int width, height, orientation;
    };

    JpegToScreen(const PictureTarget& target, std::optional<Photo> photo = {}) : target_(target), photo_(photo) {}

    Plan Header(jpeg_decompress_struct& info) override
    {
        reason_ = SizeReason(info.image_width, info.image_height);
        if (!reason_.empty())
            return Plan::Refuse;
        width_ = static_cast<int>(info.image_width), height_ = static_cast<int>(info.image_height);
        cmyk_ = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        // Adobe's writers store CMYK inverted, 0 for full ink.
        inverted_ = info.saw_Adobe_marker;
        info.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGRX;
        if (photo_) {
            orientation_ = photo_->orientation;
            return Thumbnail(info);
        }
        const ExifFacts exif = ExifOf(info);
        orientation_ = exif.orientation;
        if (target_.view == AlbumView::Page && !exif.thumbnail.empty()) {
            JpegFailure failure{};
            JpegToScreen thumbnail(target_, Photo{width_, height_, orientation_});
            if (ReadJpegRows({-1, exif.thumbnail}, failure, thumbnail) == PictureOutcome::Shown) {
                thumbnail.Finish();
                return Plan::Done;
            }
            noMemory_ = thumbnail.noMemory_;
        }
        // The camera's size is decoded whole, so that its thumbnail samples its pixels.
        if (width_ == 320 && height_ == 240 && orientation_ == kAsStored)
            return Decode(info, 1);
        const FittedSize fitted = Fitted(width_, height_);
        for (int denominator : {8, 4, 2}) {
            if (Covers(width_, height_, denominator, fitted))
                return Decode(info, denominator);
        }
        return Decode(info, 1);
    }

    JSAMPLE* Begin(JDIMENSION width, JDIMENSION height) override
    {
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        const int shownWidth = photo_ ? photo_->width : width_, shownHeight = photo_ ? photo_->height : height_;
        try {
            // A thumbnail is already the photo reduced: its pixels are taken, not averaged again.
            scaler_.emplace(target_.pixels, target_.pitch, target_.area, shownWidth, shownHeight, w, h, orientation_,
                            photo_.has_value());
            row_.resize(width);
        } catch (const std::bad_alloc&) {
            noMemory_ = true;
            return nullptr;
        }
        return reinterpret_cast<JSAMPLE*>(row_.data());
    }

    void Row(int y) override
    {
        if (!scaler_->WantsRow(y))
            return;
        if (cmyk_) {
            for (std::uint32_t& pixel : row_)
                pixel = FromCmyk(pixel);
        } else {
            // Blue, green, red, unused in memory: 0xXXRRGGBB as a little-endian word.
            for (std::uint32_t& pixel : row_)
                pixel &= 0xFFFFFF;
        }
        scaler_->AddRow(y, row_.data(), static_cast<int>(row_.size()));
    }

    // Writes what the rows added up to (nothing when the thumbnail drew the picture).
    void Finish()
    {
        if (scaler_)
            scaler_->Finish();
    }
    const std::string& reason() const { return reason_; }
    bool noMemory() const { return noMemory_; }

private:
    FittedSize Fitted(int width, int height) const
    {
        return orientation_ >= 5 ? FitInto(target_.area, height, width) : FitInto(target_.area, width, height);
    }
    // Whether a width x height picture decoded at 1/denominator covers `fitted`.
    bool Covers(int width, int height, int denominator, FittedSize fitted) const
    {
        int w = (width + denominator - 1) / denominator, h = (height + denominator - 1) / denominator;
        if (orientation_ >= 5)
            std::swap(w, h);
        return w >= fitted.width && h >= fitted.height;
    }

    Plan Decode(jpeg_decompress_struct& info, int denominator)
    {
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(denominator);
        // An embedded thumbnail on a page takes its chroma as stored, without interpolating it.
        info.do_fancy_upsampling = !photo_;
        return Plan::Decode;
    }

    // An embedded thumbnail is used only when it has the photo's proportions
    // and covers the photo's place on the page; otherwise the photo is decoded.
    Plan Thumbnail(jpeg_decompress_struct& info)
    {
        const std::int64_t across = static_cast<std::int64_t>(width_) * photo_->height;
        const std::int64_t down = static_cast<std::int64_t>(height_) * photo_->width;
        if (100 * std::abs(across - down) > kThumbnailSlackPercent * down)
            return Plan::Refuse;
        const FittedSize fitted = Fitted(photo_->width, photo_->height);
        for (int denominator : {8, 4, 2, 1}) {
            if (Covers(width_, height_, denominator, fitted))
                return Decode(info, denominator);
        }
        return Plan::Refuse;
    }

    // Four bytes of ink, cyan first, into 0x00RRGGBB: each colour is what its
    // ink and the black leave of white.
    std::uint32_t FromCmyk(std::uint32_t inks) const
    {
        if (!inverted_)
            inks = ~inks;
        const std::uint32_t k = inks >> 24;
        const auto channel = [&](int shift) { return ((inks >> shift & 0xFF) * k + 127) / 255; };
        return channel(0) << 16 | channel(8) << 8 | channel(16);
    }

    PictureTarget target_;
    std::optional<Photo> photo_;
    std::string reason_;
    int width_ = 0, height_ = 0;
    int orientation_ = kAsStored;
    bool cmyk_ = false, inverted_ = false, noMemory_ = false;
    std::optional<PictureScaler> scaler_;
    std::vector<std::uint32_t> row_;
};

}  // namespace

PictureResult DrawJpeg(int fd, const PictureTarget& target)
{
    JpegFailure failure{};
    JpegToScreen screen(target);
    switch (ReadJpegRows({fd, {}}, failure, screen)) {
    case PictureOutcome::Shown:
        screen.Finish();
        return {};
    case PictureOutcome::Damaged:
        screen.Finish();
        return Damaged(failure.cutShort ? kCutShort : failure.warning);
    case PictureOutcome::Refused:
        break;
    }
    if (!screen.reason().empty())
        return Refused(screen.reason());
    if (screen.noMemory() || failure.noMemory)
        return Refused(kNoMemoryReason);
    if (failure.overlong)
        return Refused(kOverlongReason);
    if (failure.tooManyScans)
        return Refused(kTooManyScans);
    if (failure.cutShort)
        return Refused(kCutShort);
    switch (failure.manager.msg_code) {
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY: return Refused("a progressive JPEG too large for the handheld's memory");
    case JERR_BAD_PRECISION: return Refused("a JPEG of more than 8 bits a sample, which this program does not show");
    default: return Refused(failure.message[0] != '\0' ? failure.message : "not a JPEG picture");
    }
}
