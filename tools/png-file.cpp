#include "png-file.h"

#include <png.h>

#include <algorithm>

namespace tools {
namespace {

// Frees libpng's state however the reading or writing ends.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    std::string Reason() const { return image.message[0] ? image.message : "not a PNG picture"; }
};

constexpr u8 Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

bool LooksLikePng(const std::vector<u8>& bytes)
{
    return bytes.size() >= sizeof Signature && std::equal(Signature, Signature + sizeof Signature, bytes.begin());
}

std::variant<RgbPicture, std::string> DecodePng(const std::vector<u8>& bytes, int maxSide)
{
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return png.Reason();
    if (png.image.width < 1 || png.image.height < 1 || png.image.width > png_uint_32(maxSide) ||
        png.image.height > png_uint_32(maxSide))
        return "a picture of " + std::to_string(png.image.width) + "x" + std::to_string(png.image.height) +
               " pixels; at most " + std::to_string(maxSide) + " either way is read";
    png.image.format = PNG_FORMAT_RGB;  // alpha is laid over black
    RgbPicture picture{int(png.image.width), int(png.image.height), std::vector<u8>(PNG_IMAGE_SIZE(png.image))};
    if (!png_image_finish_read(&png.image, nullptr, picture.rgb.data(), 0, nullptr))
        return png.Reason();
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
