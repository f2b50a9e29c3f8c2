#include "image_files.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutLittleEndian(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A PNG chunk: length, type, data, and the CRC over type and data.
void PutChunk(Bytes& out, std::string_view type, const Bytes& data)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WritePng(const Canvas& canvas, const std::string& path)
{
    // Each row starts with its filter type; 0 (none) keeps the writer trivial, zlib does the rest.
    Bytes raw;
    for (int y = 0; y < canvas.height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb pixel = canvas.at(x, y);
            raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress " + path);
    packed.resize(packedSize);

    Bytes header;
    PutBigEndian32(header, static_cast<std::uint32_t>(canvas.width()));
    PutBigEndian32(header, static_cast<std::uint32_t>(canvas.height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB, deflate, no filter set, no interlace

    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});
    WriteFile(path, file);
}

void WriteBmp24(const Canvas& canvas, const std::string& path)
{
    const int rowBytes = (canvas.width() * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * canvas.height());
    constexpr std::uint32_t headerBytes = 14 + 40;
    constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots per inch

    Bytes file{'B', 'M'};
    PutLittleEndian(file, headerBytes + pixelBytes, 4);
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
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb pixel = canvas.at(x, y);
            file.insert(file.end(), {pixel.b, pixel.g, pixel.r});
        }
        file.resize(file.size() + static_cast<std::size_t>(rowBytes - canvas.width() * 3), 0);
    }
    WriteFile(path, file);
}
