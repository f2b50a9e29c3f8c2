/*
 * Builds picture files and EXIF segments for the album tests. Every pixel comes from a Source,
 * which is either one solid colour or a pattern from PatternIndex and PatternColour, so a test can
 * rebuild the expected colour at any point with the same functions. MakeBmp, MakeExif and MakeJpeg
 * return bytes built in memory. WritePng and WriteJpeg write straight to a path through libpng and
 * libjpeg, and FileBytes can wrap such a writer to get its bytes. MakeJpeg embeds MakeExif's
 * segment as an APP1 marker when the photo asks for EXIF data, an orientation or a thumbnail, and
 * PhotoColours supplies its photo-like pixels.
 */
#include "album_files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace album_test {

namespace {

// Writes the low `size` bytes of value little-endian starting at `at`, so the vector must already
// hold at + size bytes; for example, 0x0102 with size 2 gives 02 01.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Grows the vector first, so Put's write lands in the new bytes at the old end.
void Append(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    bytes.resize(bytes.size() + static_cast<std::size_t>(size));
    Put(bytes, bytes.size() - static_cast<std::size_t>(size), value, size);
}

// Colours are packed 0xRRGGBB, so red is bits 16 to 23 and the top byte is dropped.
std::uint8_t Red(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
std::uint8_t Green(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
std::uint8_t Blue(std::uint32_t c) { return static_cast<std::uint8_t>(c); }

// In solid mode every pixel and every palette entry is `colour` and every index is 0. Otherwise
// `colours` (2 or 16) bounds the pattern's indices and the palette follows PatternColour.
struct Source {
    bool solid;
    std::uint32_t colour;
    int colours;
    std::uint32_t At(int x, int y) const { return solid ? colour : PatternColour(PatternIndex(x, y, colours)); }
    int IndexAt(int x, int y) const { return solid ? 0 : PatternIndex(x, y, colours); }
    std::uint32_t Palette(int i) const { return solid ? colour : PatternColour(i); }
};

// A row of palette indices coded in runs; the first row also in a plain stretch.
void RunLengthRow(std::vector<std::uint8_t>& out, const std::vector<int>& indices, bool four, bool plain)
{
    // Plain stretches and runs use the BMP run-length escapes: 0,0 ends a row, 0,1 ends the
    // picture, 0,2 is a move, and 0,n with n of 3 or more starts n literal indices. This is why a
    // width under 3 gets no plain stretch.
    const int width = static_cast<int>(indices.size());
    int x = 0;
    if (plain && width >= 3) {
        // Capping at 200 keeps the count within one byte.
        const int count = std::min(width, 200);
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(count));
        const std::size_t start = out.size();
        for (int i = 0; i < count; ++i) {
            // With four-bit indices, two pixels share a byte, high nibble first. An odd count
            // leaves the last low nibble zero.
            if (!four)
                out.push_back(static_cast<std::uint8_t>(indices[static_cast<std::size_t>(i)]));
            else if (i % 2 == 0)
                out.push_back(static_cast<std::uint8_t>(indices[static_cast<std::size_t>(i)] << 4));
            else
                out.back() = static_cast<std::uint8_t>(out.back() | indices[static_cast<std::size_t>(i)]);
        }
        // Literal data must end on a two-byte boundary, so an odd byte count gets one pad byte.
        if ((out.size() - start) % 2 == 1)
            out.push_back(0);
        x = count;
    }
    while (x < width) {
        // A run stops at the row's end, at 255 (the largest count byte) or at the first differing
        // index. For example, indices 3,3,3,5 in eight-bit mode give 03 03 then 01 05.
        int run = 1;
        while (x + run < width && run < 255 && indices[static_cast<std::size_t>(x + run)] == indices[static_cast<std::size_t>(x)])
            ++run;
        const int index = indices[static_cast<std::size_t>(x)];
        out.push_back(static_cast<std::uint8_t>(run));
        // In four-bit mode a run alternates the byte's two nibbles, so the index is put in both to
        // repeat one colour.
        out.push_back(static_cast<std::uint8_t>(four ? index << 4 | index : index));
        x += run;
    }
    out.push_back(0);
    out.push_back(0);  // end of the row
}

}  // namespace

// Compares blue, green and red separately, so each channel may differ by up to `tolerance`. The
// colour is also only near if a's top byte is zero.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance)
            return false;
    }
    return (a >> 24) == 0;
}

std::vector<std::uint8_t> FileBytes(const std::function<void(const std::string&)>& write)
{
    // The name carries the process id, so separate test processes do not share a file. Within one
    // process the same path is reused and removed afterwards.
    const std::string path = std::filesystem::temp_directory_path() / ("album-file-" + std::to_string(getpid()));
    write(path);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

std::uint32_t PatternColour(int index)
{
    static const std::uint32_t colours[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                              0x00FFFF, 0xFF00FF, 0x804020, 0x208040, 0x402080, 0x808080,
                                              0xC0C0C0, 0x123456, 0x654321, 0xA0E010};
    // Masking with 15 maps any index onto one of the 16 entries.
    return colours[index & 15];
}

int PatternIndex(int x, int y, int colours)
{
    // Gives stripes 7 pixels wide that shift by 3 indices every 5 rows. For example, x=15, y=12
    // with 16 colours gives 2 + 2*3 = 8.
    return (x / 7 + (y / 5) * 3) % colours;
}

std::vector<std::uint8_t> MakeBmp(BmpKind kind, int width, int height, bool solid, std::uint32_t colour)
{
    // Core kinds get the 12-byte header with 16-bit sizes. All other kinds get the 40-byte header
    // with 32-bit sizes and a compression field.
    const bool core = kind == BmpKind::Core8 || kind == BmpKind::Core24;
    int depth = 24, compression = 0;
    switch (kind) {
    case BmpKind::Bits1: depth = 1; break;
    case BmpKind::Bits4: depth = 4; break;
    case BmpKind::Bits8: case BmpKind::Core8: depth = 8; break;
    case BmpKind::RunLength4: depth = 4, compression = 2; break;
    case BmpKind::RunLength8: depth = 8, compression = 1; break;
    case BmpKind::Bits16: depth = 16; break;
    case BmpKind::Bits16Masks: depth = 16, compression = 3; break;
    case BmpKind::Bits32: depth = 32; break;
    case BmpKind::Bits32Masks: depth = 32, compression = 3; break;
    default: break;
    }
    // Only one-bit pictures get 2 palette entries. Four- and eight-bit pictures both get 16, so
    // the eight-bit pattern only uses the first 16 of its possible indices.
    const int paletteEntries = depth <= 8 ? (depth == 1 ? 2 : 16) : 0;
    const Source source{solid, colour, paletteEntries == 2 ? 2 : 16};
    const std::uint32_t infoSize = core ? 12 : 40;

    std::vector<std::uint8_t> bytes(14 + infoSize);
    bytes[0] = 'B', bytes[1] = 'M';
    Put(bytes, 14, infoSize, 4);
    if (core) {
        Put(bytes, 18, static_cast<std::uint32_t>(width), 2);
        Put(bytes, 20, static_cast<std::uint32_t>(height), 2);
        Put(bytes, 22, 1, 2);
        Put(bytes, 24, static_cast<std::uint32_t>(depth), 2);
    } else {
        Put(bytes, 18, static_cast<std::uint32_t>(width), 4);
        // A negative height marks rows stored top-first. It is used only for TopFirst24, and every
        // other kind stores rows bottom-first.
        Put(bytes, 22, static_cast<std::uint32_t>(kind == BmpKind::TopFirst24 ? -height : height), 4);
        Put(bytes, 26, 1, 2);
        Put(bytes, 28, static_cast<std::uint32_t>(depth), 2);
        Put(bytes, 30, static_cast<std::uint32_t>(compression), 4);
        // Sets the header's count of palette entries used, which the core header has no room for.
        Put(bytes, 46, static_cast<std::uint32_t>(paletteEntries), 4);
    }
    // Masked (compression 3) pictures carry their red, green and blue masks right after the
    // 40-byte header, before any palette.
    if (kind == BmpKind::Bits16Masks) {
        Append(bytes, 0xF800, 4), Append(bytes, 0x07E0, 4), Append(bytes, 0x001F, 4);
    } else if (kind == BmpKind::Bits32Masks) {
        Append(bytes, 0xFF000000, 4), Append(bytes, 0x00FF0000, 4), Append(bytes, 0x0000FF00, 4);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        const std::uint32_t c = source.Palette(i);
        bytes.push_back(Blue(c)), bytes.push_back(Green(c)), bytes.push_back(Red(c));
        // Core palette entries are three bytes (blue, green, red). Info-header entries add a
        // fourth, zero byte.
        if (!core)
            bytes.push_back(0);
    }
    // The pixel offset can only be known once the masks and palette have been appended.
    Put(bytes, 10, static_cast<std::uint32_t>(bytes.size()), 4);

    // Rows are padded to a multiple of four bytes. For example, width 5 at 24 bits gives (120 +
    // 31) / 32 * 4 = 16 bytes: 15 of pixels and 1 of padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    for (int stored = 0; stored < height; ++stored) {
        const int y = kind == BmpKind::TopFirst24 ? stored : height - 1 - stored;
        if (compression == 1 || compression == 2) {
            std::vector<int> indices(static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x)
                indices[static_cast<std::size_t>(x)] = source.IndexAt(x, y);
            // Only the first stored row gets a plain stretch, so a run-length picture exercises
            // both literal and run coding.
            RunLengthRow(bytes, indices, compression == 2, stored == 0);
            continue;
        }
        std::vector<std::uint8_t> row(rowBytes);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = source.At(x, y);
            const auto at = static_cast<std::size_t>(x);
            switch (depth) {
            case 1: case 4: case 8: {
                const int perByte = 8 / depth;
                // Packs indices from the byte's high bits down. At depth 1, x=0 shifts by 7 and
                // x=7 by 0; at depth 4, even x takes the high nibble.
                const int shift = depth * (perByte - 1 - x % perByte);
                row[at / static_cast<std::size_t>(perByte)] |= static_cast<std::uint8_t>(source.IndexAt(x, y) << shift);
                break;
            }
            case 16:
                // Masked 16-bit pixels use 5-6-5 to match the masks written above. Plain 16-bit
                // pixels use 5-5-5, dropping the low bits of each channel.
                if (compression == 3)
                    Put(row, 2 * at, static_cast<std::uint32_t>(Red(c) >> 3 << 11 | Green(c) >> 2 << 5 | Blue(c) >> 3), 2);
                else
                    Put(row, 2 * at, static_cast<std::uint32_t>(Red(c) >> 3 << 10 | Green(c) >> 3 << 5 | Blue(c) >> 3), 2);
                break;
            case 32:
                // The masked layout puts red in the top byte, so the colour moves up 8 bits to
                // match the FF000000 mask.
                Put(row, 4 * at, compression == 3 ? c << 8 : c, 4);
                break;
            default:
                // The 24-bit layout (Core24, TopFirst24 and the default kind) stores each pixel
                // blue, green, red.
                row[3 * at] = Blue(c), row[3 * at + 1] = Green(c), row[3 * at + 2] = Red(c);
                break;
            }
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    // After the last row's 0,0, the escape 0,1 marks the end of the picture.
    if (compression == 1 || compression == 2)
        bytes.push_back(0), bytes.push_back(1);  // end of the picture
    // The file size goes in last, once every byte is known.
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    return bytes;
}

void WritePng(const std::string& path, PngKind kind, int width, int height, bool solid, std::uint32_t colour, int level)
{
    const Source source{solid, colour, 16};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error jumps back here and aborts the test process.
    if (setjmp(png_jmpbuf(png)) != 0)
        std::abort();
    png_init_io(png, file);
    png_set_compression_level(png, level);
    int type = PNG_COLOR_TYPE_RGB, depth = 8, channels = 3;
    switch (kind) {
    case PngKind::Palette: case PngKind::PaletteWithTransparency: type = PNG_COLOR_TYPE_PALETTE, channels = 1; break;
    case PngKind::Grey: type = PNG_COLOR_TYPE_GRAY, channels = 1; break;
    case PngKind::GreyAlpha: type = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2; break;
    case PngKind::Rgba: type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4; break;
    case PngKind::Rgb16: depth = 16; break;
    default: break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, type,
                 kind == PngKind::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t c = source.Palette(i);
            palette[i] = {Red(c), Green(c), Blue(c)};
        }
        png_set_PLTE(png, info, palette, 16);
        if (kind == PngKind::PaletteWithTransparency) {
            png_byte alpha[16];
            for (int i = 0; i < 16; ++i)
                alpha[i] = static_cast<png_byte>(i % 2 == 0 ? 255 : 96);
            png_set_tRNS(png, info, alpha, 16, nullptr);
        }
    }
    png_write_info(png, info);
    // For Adam7, png_set_interlace_handling returns the number of passes. libpng must be given
    // every row once per pass, so the same rows are written again in each pass.
    const int passes = kind == PngKind::Interlaced ? png_set_interlace_handling(png) : 1;
    // Holds one row: width times channels times bytes per sample, which is 2 for Rgb16 and 1
    // otherwise.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * (depth / 8));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = source.At(x, y);
                png_byte* p = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) * (depth / 8)];
                // Translucency alternates in 8-pixel columns, opaque then alpha 96. The palette
                // kind's tRNS instead alternates by palette index parity.
                const auto alpha = static_cast<png_byte>(x / 8 % 2 == 0 ? 255 : 96);
                switch (kind) {
                case PngKind::Palette: case PngKind::PaletteWithTransparency: p[0] = static_cast<png_byte>(source.IndexAt(x, y)); break;
                // Grey pictures take the green channel as their level.
                case PngKind::Grey: p[0] = Green(c); break;
                case PngKind::GreyAlpha: p[0] = Green(c), p[1] = alpha; break;
                case PngKind::Rgba: p[0] = Red(c), p[1] = Green(c), p[2] = Blue(c), p[3] = alpha; break;
                case PngKind::Rgb16:
                    // Repeating each byte makes the 16-bit sample equal value * 257, which scales
                    // back down to the same 8-bit value.
                    p[0] = p[1] = Red(c), p[2] = p[3] = Green(c), p[4] = p[5] = Blue(c);
                    break;
                default: p[0] = Red(c), p[1] = Green(c), p[2] = Blue(c); break;
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteJpeg(const std::string& path, JpegKind kind, int width, int height, bool solid, std::uint32_t colour)
{
    const Source source{solid, colour, 16};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    const bool grey = kind == JpegKind::Grey;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // Uses quality 90. Progressive kinds then swap in libjpeg's standard multi-scan progression
    // before compression starts.
    jpeg_set_quality(&info, 90, TRUE);
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components));
    // libjpeg advances next_scanline after each written row, so this loop gives it exactly
    // image_height rows in order.
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = source.At(x, y);
            if (grey) {
                // Like the PNG writer, grey pictures use the green channel.
                row[static_cast<std::size_t>(x)] = Green(c);
            } else {
                JSAMPLE* p = &row[3 * static_cast<std::size_t>(x)];
                p[0] = Red(c), p[1] = Green(c), p[2] = Blue(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

std::vector<std::uint8_t> MakeExif(int orientation, const std::vector<std::uint8_t>& thumbnail, bool bigEndian)
{
    std::vector<std::uint8_t> tiff;
    // Writes values in the segment's chosen byte order, so every field of the TIFF body follows
    // the II or MM mark.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
            tiff.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        // Every entry has a count of 1. A SHORT (type 3) value sits in the first two bytes of the
        // four-byte value field, padded with zero; a LONG fills the whole field.
        put(tag, 2), put(type, 2), put(1, 4);
        if (type == 3)
            put(value, 2), put(0, 2);
        else
            put(value, 4);
    };
    tiff.push_back(bigEndian ? 'M' : 'I'), tiff.push_back(bigEndian ? 'M' : 'I');
    // TIFF offsets count from the byte-order mark, so IFD0 at offset 8 starts right after this
    // header.
    put(42, 2), put(8, 4);
    // IFD0: the orientation (and a resolution tag before it, as cameras write).
    const int entries0 = orientation != 0 ? 2 : 1;
    put(static_cast<std::uint32_t>(entries0), 2);
    entry(0x0128, 3, 2);
    // An orientation of 0 leaves the tag out, so IFD0 then holds only the resolution tag.
    if (orientation != 0)
        entry(0x0112, 3, static_cast<std::uint32_t>(orientation));
    // Remembers IFD0's next-IFD link so it can be patched once IFD1's offset is known. Without a
    // thumbnail it stays 0, ending the chain.
    const std::size_t next0 = tiff.size();
    put(0, 4);
    if (!thumbnail.empty()) {
        // IFD1: where the thumbnail starts and how long it is, then the thumbnail.
        const auto ifd1 = static_cast<std::uint32_t>(tiff.size());
        for (int i = 0; i < 4; ++i)
            tiff[next0 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ifd1 >> (bigEndian ? 8 * (3 - i) : 8 * i));
        put(3, 2);
        // Compression 6 declares the thumbnail as JPEG.
        entry(0x0103, 3, 6);
        // The thumbnail follows IFD1's three entries and its zero link. For IFD1 at 38, that is 38
        // + 2 + 36 + 4 = 80.
        entry(0x0201, 4, ifd1 + 2 + 3 * 12 + 4);
        entry(0x0202, 4, static_cast<std::uint32_t>(thumbnail.size()));
        put(0, 4);
        tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    }
    // The six-byte "Exif\0\0" header comes before the TIFF body, so segment offsets are the TIFF
    // offsets plus 6.
    std::vector<std::uint8_t> segment = {'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

std::function<std::uint32_t(int, int)> PhotoColours(int width, int height, int seed)
{
    return [width, height, seed](int x, int y) {
        // Hashes x and the seeded y, keeping only the top 4 bits, so the noise is 0 to 15.
        const auto noise = static_cast<std::uint32_t>(
            (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y + seed) * 40503u) >> 28);
        // Each channel stays under 256, so no channel spills into the next. Red and green reach at
        // most 199 + 15, and blue at most 127 + 15.
        const auto red = static_cast<std::uint32_t>(x * 200 / width) + noise;
        const auto green = static_cast<std::uint32_t>(y * 200 / height) + noise;
        const auto blue = static_cast<std::uint32_t>((x + y) % 256 / 2) + noise;
        return red << 16 | green << 8 | blue;
    };
}

std::vector<std::uint8_t> MakeJpeg(const PhotoJpeg& photo)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself. It is copied out and freed with free
    // once compression ends.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(photo.width);
    info.image_height = static_cast<JDIMENSION>(photo.height);
    const bool cmyk = photo.coding == JpegCoding::AdobeCmyk || photo.coding == JpegCoding::AdobeYcck;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);  // writes Adobe's marker for CMYK and YCCK
    // Only AdobeCmyk explicitly sets the CMYK colour space. AdobeYcck keeps whatever
    // jpeg_set_defaults chose for CMYK input.
    if (photo.coding == JpegCoding::AdobeCmyk)
        jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_set_quality(&info, 95, TRUE);
    if (photo.coding == JpegCoding::Progressive)
        jpeg_simple_progression(&info);
    // Arithmetic coding is switched on only for the Arithmetic coding kind, and Huffman coding is
    // used otherwise.
    info.arith_code = photo.coding == JpegCoding::Arithmetic;
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts extra markers only after jpeg_start_compress and before the first scanline,
    // which is why the EXIF segment is written here.
    if (photo.exif || photo.orientation != 0 || !photo.thumbnail.empty()) {
        const std::vector<std::uint8_t> exif = MakeExif(photo.orientation, photo.thumbnail, photo.bigEndian);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(photo.width) * static_cast<std::size_t>(info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < photo.width; ++x) {
            const std::uint32_t c = photo.colour(x, y);
            // Each pixel takes input_components bytes, 3 for RGB and 4 for the CMYK kinds.
            JSAMPLE* p = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(info.input_components)];
            // Adobe's CMYK is stored inverted: the colour itself, with no black.
            p[0] = Red(c), p[1] = Green(c), p[2] = Blue(c);
            if (cmyk)
                p[3] = 255;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace album_test
