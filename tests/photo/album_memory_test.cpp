// The album's memory: showing the largest picture it takes costs at most
// 8 MiB more than showing one of the camera's, whatever the format.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include "album.h"
#include "album_files.h"
#include "capture.h"

namespace {

constexpr int kLargest = 16384;
constexpr long kBoundKiB = 8 * 1024;

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// How far the peak resident memory of a fresh process rises above where it
// stood while it draws `path` in the full view; -1 when it could not be
// measured, -2 when the picture was not shown.
long PeakRiseKiB(const std::string& path)
{
    int report[2];
    if (pipe(report) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::uint32_t> screen(320 * 240, 1);
        long rise = -1;
        // Writing 5 resets the peak to what is resident now.
        if (std::ofstream("/proc/self/clear_refs") << "5") {
            const long before = StatusKiB("VmRSS:");
            const bool shown = DrawAlbumPicture(path.c_str(), screen.data(), 320, {0, 0, 320, 240}, AlbumView::Full)
                                   .outcome == PictureOutcome::Shown;
            rise = shown ? StatusKiB("VmHWM:") - before : -2;
        }
        const ssize_t written = write(report[1], &rise, sizeof rise);
        _exit(written == sizeof rise ? 0 : 1);
    }
    close(report[1]);
    long rise = -1;
    if (read(report[0], &rise, sizeof rise) != sizeof rise)
        rise = -1;
    close(report[0]);
    waitpid(child, nullptr, 0);
    return rise;
}

// A 16384x16384 24-bit BMP of black, its pixels a hole in a sparse file.
void WriteLargestBmp(const std::string& path)
{
    std::vector<std::uint8_t> header = album_test::MakeBmp(album_test::BmpKind::Bits24, 1, 1);
    header.resize(54);
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(18, kLargest);
    put(22, kLargest);
    testsupport::WriteFile(path, header);
    std::filesystem::resize_file(path, 54 + std::uintmax_t{kLargest} * kLargest * 3);
}

// The same row, 16384 times: made quickly, decoded in full all the same.
void WriteLargestPng(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, kLargest, kLargest, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Indexes into a palette with transparency: decoded to 4 bytes a pixel.
    png_color palette[2] = {{0x80, 0x40, 0x20}, {0x20, 0x40, 0x80}};
    png_set_PLTE(png, info, palette, 2);
    png_byte alpha[2] = {0x80, 0xFF};
    png_set_tRNS(png, info, alpha, 2, nullptr);
    png_write_info(png, info);
    std::vector<png_byte> row(kLargest, 1);
    for (int y = 0; y < kLargest; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteLargestJpeg(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = info.image_height = kLargest;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kLargest * 3, 0x80);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

TEST(AlbumMemoryTest, LargestPicturesCostAtMostEightMebibytesMoreThanACameraPicture)
{
#if defined(__arm__)
    GTEST_SKIP() << "under emulation the emulator's own memory would be measured";
#endif
    testsupport::ScratchDir dir;
    const std::string camera = dir / "camera.bmp";
    testsupport::WriteFile(camera, album_test::MakeBmp(album_test::BmpKind::Bits24, 320, 240));
    const long base = PeakRiseKiB(camera);
    ASSERT_GE(base, 0);

    const struct {
        const char* name;
        void (*write)(const std::string&);
    } largest[] = {{"largest.bmp", WriteLargestBmp}, {"largest.png", WriteLargestPng}, {"largest.jpg", WriteLargestJpeg}};
    for (const auto& picture : largest) {
        const std::string path = dir / picture.name;
        picture.write(path);
        const long rise = PeakRiseKiB(path);
        std::filesystem::remove(path);
        ASSERT_GE(rise, 0) << picture.name;
        EXPECT_LE(rise - base, kBoundKiB) << picture.name << ": " << rise << " KiB against " << base << " KiB";
        RecordProperty(picture.name, std::to_string(rise - base) + " KiB over a camera picture");
        std::printf("%s: %ld KiB over a camera picture's %ld KiB\n", picture.name, rise - base, base);
    }
}

}  // namespace
