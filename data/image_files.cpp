/*
 * Turns a canvas into file bytes and writes them to disk. The PNG path copies the pixels into a
 * packed RGB buffer and hands it to tools::EncodePng. The BMP path builds the 54-byte header and
 * the padded bottom-up rows itself. Both end in WriteFile, so a failed open or a short write
 * always surfaces as std::runtime_error.
 */
#include "image_files.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <variant>
#include <vector>

#include "png-file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low `bytes` bytes of value, least significant first; for example, 54 with 4 bytes
// gives 36 00 00 00.
void PutLittleEndian(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so write does nothing; this one check therefore
    // covers both the open and the write.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WritePng(const Canvas& canvas, const std::string& path)
{
    // The tools' PNG writer, through libpng.
    tools::RgbPicture picture{canvas.width(), canvas.height(), {}};
    // Three bytes per pixel, rows top first, so the buffer's size is exactly 3 x width x height.
    picture.rgb.reserve(static_cast<std::size_t>(3 * canvas.width() * canvas.height()));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb pixel = canvas.at(x, y);
            picture.rgb.insert(picture.rgb.end(), {pixel.r, pixel.g, pixel.b});
        }
    auto encoded = tools::EncodePng(picture);
    // EncodePng returns either the encoded bytes or a string giving the reason it failed.
    if (const auto* reason = std::get_if<std::string>(&encoded))
        throw std::runtime_error("cannot make " + path + ": " + *reason);
    WriteFile(path, std::get<std::vector<u8>>(encoded));
}

void WriteBmp24(const Canvas& canvas, const std::string& path)
{
    // Each BMP row is padded up to a multiple of four bytes: width 5 gives 15 bytes, which round
    // up to 16, while width 320 gives 960, which needs no padding.
    const int rowBytes = (canvas.width() * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * canvas.height());
    // The 14-byte file header plus the 40-byte info header, so the pixel data starts at offset 54.
    constexpr std::uint32_t headerBytes = 14 + 40;
    constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots per inch

    Bytes file{'B', 'M'};
    PutLittleEndian(file, headerBytes + pixelBytes, 4);
    // Two reserved 16-bit fields, both zero.
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, headerBytes, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, static_cast<std::uint32_t>(canvas.width()), 4);
    PutLittleEndian(file, static_cast<std::uint32_t>(canvas.height()), 4);  // positive: bottom row first
    PutLittleEndian(file, 1, 2);                                            // planes
    PutLittleEndian(file, 24, 2);                                           // bits per pixel
    PutLittleEndian(file, 0, 4);                                            // no compression
    PutLittleEndian(file, pixelBytes, 4);
    PutLittleEndian(file, pixelsPerMetre, 4);
    PutLittleEndian(file, pixelsPerMetre, 4);
    PutLittleEndian(file, 0, 4);  // colours used
    PutLittleEndian(file, 0, 4);  // important colours
    // The positive height written above means the first stored row is the canvas's last row.
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb pixel = canvas.at(x, y);
            // BMP stores each pixel as blue, green, red.
            file.insert(file.end(), {pixel.b, pixel.g, pixel.r});
        }
        // Zero bytes up to rowBytes.
        file.resize(file.size() + static_cast<std::size_t>(rowBytes - canvas.width() * 3), 0);
    }
    WriteFile(path, file);
}
