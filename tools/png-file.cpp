#include "png-file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace tools {
namespace {

// Frees libpng's state however the writing ends.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    std::string Reason() const { return image.message[0] ? image.message : "not a PNG picture"; }
};

constexpr u8 Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The largest chunk libpng may take besides the pixel data, and how many side
// chunks it may keep: a chunk that claims more is an error, not a request to
// allocate it. Only the chunks that make the picture are read at all.
constexpr png_alloc_size_t LargestChunk = 1 << 20;
constexpr png_uint_32 KeptChunks = 32;

// The bytes libpng reads, and its message when it gives up.
struct PngSource {
    const u8* data;
    std::size_t size;
    std::size_t at;
    char message[128];
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the picture is cut short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void KeepError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::strncpy(source->message, message, sizeof source->message - 1);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The frame libpng's errors jump back to: it holds nothing with a destructor.
// Reads the picture as 8-bit red, green, blue and alpha into `rgba` (sized by
// `size` once the header is known), or says why not in source.message.
bool ReadRgba(PngSource& source, int maxSide, RgbPicture& rgba, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, KeepError, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    // libpng's limits are errors, not warnings to carry on from.
    png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
    png_set_chunk_malloc_max(png, LargestChunk);
    png_set_chunk_cache_max(png, KeptChunks);
    png_set_benign_errors(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    png_set_expand(png);  // palette, grey below 8 bits and transparency colours to full channels
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    bool allocated = true;
    try {
        rgba = {int(width), int(height), std::vector<u8>(std::size_t(width) * height * 4)};
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) {
        std::strcpy(source.message, "not enough memory for the picture");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = rgba.rgb.data() + std::size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool LooksLikePng(const std::vector<u8>& bytes)
{
    return bytes.size() >= sizeof Signature && std::equal(Signature, Signature + sizeof Signature, bytes.begin());
}

std::variant<RgbPicture, std::string> DecodePng(const std::vector<u8>& bytes, int maxSide)
{
    // The size, from the header chunk that comes first, is checked before libpng sees the file.
    if (bytes.size() >= 24 && std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
        const auto word = [&](std::size_t at) {
            return u32(bytes[at]) << 24 | u32(bytes[at + 1]) << 16 | u32(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        const u32 width = word(16), height = word(20);
        if (width < 1 || height < 1 || width > u32(maxSide) || height > u32(maxSide))
            return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
                   std::to_string(maxSide) + " either way is read";
    }
    PngSource source{bytes.data(), bytes.size(), 0, {}};
    RgbPicture picture;
    std::vector<png_bytep> rows;
    if (!ReadRgba(source, maxSide, picture, rows))
        return source.message[0] ? std::string(source.message) : std::string("not a PNG picture");
    // Alpha laid over black, in place: each pixel's three bytes land at or before its four.
    u8* out = picture.rgb.data();
    for (std::size_t at = 0; at < picture.rgb.size(); at += 4, out += 3) {
        const unsigned alpha = picture.rgb[at + 3];
        for (int c = 0; c < 3; ++c)
            out[c] = u8((picture.rgb[at + std::size_t(c)] * alpha + 127) / 255);
    }
    picture.rgb.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    return picture;
}

std::variant<std::vector<u8>, std::string> EncodePng(const RgbPicture& picture)
{
    PngImage png;
    png.image.width = png_uint_32(picture.width);
    png.image.height = png_uint_32(picture.height);
    png.image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png.image, size, 0, picture.rgb.data(), 0, nullptr))
        return png.Reason();
    std::vector<u8> bytes(size);
    if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, picture.rgb.data(), 0, nullptr))
        return png.Reason();
    bytes.resize(size);
    return bytes;
}

}  // namespace tools
