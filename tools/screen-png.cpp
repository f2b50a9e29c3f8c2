/*
 * Writes a screen of 0x00RRGGBB words to a new PNG file with libpng's row-by-row writer,
 * converting one line at a time into a reused buffer of 8-bit red, green and blue bytes.
 */
#include "screen-png.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <png.h>

namespace {

// Closes the file on every return, including the one after libpng's error jump.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WriteScreenPng(const char* path, const std::uint32_t* pixels, int width, int height, std::size_t pitch)
{
    // "x": never replace a picture that is already there.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wbx"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports its errors by jumping back here; only plain data lives across it.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Pitch counts words, not bytes: line y starts y * pitch words in.
        const std::uint32_t* word = pixels + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            // Red from bits 16 to 23, green from 8 to 15, blue from 0 to 7; the top byte is
            // dropped.
            row[3 * x] = static_cast<png_byte>(word[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(word[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(word[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The flush tells whether the buffered bytes reached the file.
    return std::fflush(file.get()) == 0;
}
