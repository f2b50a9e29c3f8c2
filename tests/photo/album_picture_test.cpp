// The album's pictures: which files are shown and how, which are refused and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <png.h>
#include <fcntl.h>
#include <unistd.h>

#include "album.h"
#include "album_files.h"
#include "capture.h"

namespace {

using namespace album_test;

// Draws `path` into `area` of a fresh screen (the full view's when it is the
// whole screen, else a page's); "" when it was shown, the reason when it was
// refused, "damaged: " and the reason when it showed damaged.
std::string Draw(const std::string& path, ScreenArea area, Screen& screen)
{
    const AlbumView view = area.width == 320 ? AlbumView::Full : AlbumView::Page;
    const PictureResult result = DrawAlbumPicture(path.c_str(), screen.pixels.data(), 320, area, view);
    EXPECT_EQ(result.outcome == PictureOutcome::Shown, result.reason.empty()) << result.reason;
    return result.outcome == PictureOutcome::Damaged ? "damaged: " + result.reason : result.reason;
}

// ---- Fitting and averaging, on plain pixel memory ----

struct FitCase {
    const char* title;
    int width, height;
    ScreenArea area;
    ScreenArea picture;  // where the picture lands; the rest of the area is black
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(AlbumFitTest, PictureIsFittedWholeAndCentredOnBlack)
{
    const FitCase& c = GetParam();
    Screen screen;
    PictureScaler scaler(screen.pixels.data(), 320, c.area, c.width, c.height, c.width, c.height);
    const std::vector<std::uint32_t> white(static_cast<std::size_t>(c.width), 0xFFFFFF);
    for (int y = 0; y < c.height; ++y)
        scaler.AddRow(y, white.data(), c.width);
    scaler.Finish();
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inArea = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y && y < c.area.y + c.area.height;
            const bool inPicture = x >= c.picture.x && x < c.picture.x + c.picture.width && y >= c.picture.y &&
                                   y < c.picture.y + c.picture.height;
            const std::uint32_t expected = !inArea ? 0xDEADBEEF : inPicture ? 0xFFFFFF : 0;
            ASSERT_EQ(screen.At(x, y), expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AlbumFitTest,
    ::testing::Values(FitCase{"CameraFullView", 320, 240, kFullView, kFullView},
                      FitCase{"CameraThumbnailFillsTheArea", 320, 240, kThumbnail, kThumbnail},
                      FitCase{"PhotoFullView", 4000, 3000, kFullView, {0, 0, 320, 240}},
                      FitCase{"PortraitFullView", 3000, 4000, kFullView, {70, 0, 180, 240}},
                      FitCase{"PortraitThumbnail", 3000, 4000, kThumbnail, {35, 1, 89, 118}},
                      FitCase{"WideLine", 16384, 1, kFullView, {0, 119, 320, 1}},
                      FitCase{"TallLine", 1, 16384, kThumbnail, {79, 1, 1, 118}},
                      FitCase{"SmallIsEnlarged", 100, 60, kThumbnail, {1, 12, 158, 95}},
                      FitCase{"OnePixel", 1, 1, kFullView, {40, 0, 240, 240}},
                      FitCase{"DoubleSizeThumbnail", 640, 480, kThumbnail, {1, 1, 157, 118}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(AlbumScaleTest, ScreenPixelsAverageTheDecodedPixelsTheyCover)
{
    // 640x480 into the full view: each screen pixel is a 2x2 block. Rows come
    // in any order (BMP stores them bottom first), and the average rounds.
    Screen screen;
    PictureScaler scaler(screen.pixels.data(), 320, kFullView, 640, 480, 640, 480);
    std::vector<std::uint32_t> row(640);
    for (int y = 479; y >= 0; --y) {
        for (int x = 0; x < 640; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>((x + y) % 2 == 0 ? 0x0A0B00 : 0x0B0CFF);
        scaler.AddRow(y, row.data(), 640);
    }
    scaler.Finish();
    // Red (10 + 11 + 10 + 11) / 4 = 10.5 rounds to 11; blue 510 / 4 = 127.5 to 128.
    EXPECT_EQ(screen.At(0, 0), 0x0B0C80u);
    EXPECT_EQ(screen.At(319, 239), 0x0B0C80u);
}

TEST(AlbumScaleTest, InterlacedPassesLandWhereTheirPixelsBelong)
{
    // Two passes of alternate columns make the same picture as whole rows.
    Screen whole, passes;
    PictureScaler a(whole.pixels.data(), 320, kFullView, 8, 6, 8, 6), b(passes.pixels.data(), 320, kFullView, 8, 6, 8, 6);
    for (int y = 0; y < 6; ++y) {
        std::vector<std::uint32_t> row(8), even(4), odd(4);
        for (int x = 0; x < 8; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(x * 30 + y) << 8;
        for (int i = 0; i < 4; ++i)
            even[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(2 * i)],
            odd[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(2 * i + 1)];
        a.AddRow(y, row.data(), 8);
        b.AddRow(y, odd.data(), 4, 1, 2);
        b.AddRow(y, even.data(), 4, 0, 2);
    }
    a.Finish();
    b.Finish();
    EXPECT_EQ(whole.pixels, passes.pixels);
    EXPECT_EQ(whole.At(0, 0), 0u);
    EXPECT_EQ(whole.At(319, 239), static_cast<std::uint32_t>(7 * 30 + 5) << 8);
}

// ---- Files at the camera's size: shown pixel for pixel ----

// What the photo program's first versions showed of a file (SDL_image's
// decoders), in the screen's format: the album's full view of a 320x240
// picture is exactly that, its thumbnail every second pixel of it.
std::vector<std::uint32_t> Oracle(const std::string& path)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr)
        return {};
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    std::vector<std::uint32_t> pixels(320 * 240);
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(converted->pixels) +
                                                                 y * converted->pitch);
        for (int x = 0; x < 320; ++x)
            pixels[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(converted);
    return pixels;
}

struct CameraSizeCase {
    const char* title;
    std::function<void(const std::string&)> write;
    // The picture's pixels where they are not SDL_image's: transparency over black.
    std::function<std::uint32_t(int, int)> expected;
};

void PrintTo(const CameraSizeCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumCameraSizeTest : public ::testing::TestWithParam<CameraSizeCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumCameraSizeTest, FullViewIsThePictureAndThumbnailEverySecondPixel)
{
    const std::string path = dir_ / "picture";
    GetParam().write(path);
    std::vector<std::uint32_t> expected;
    if (GetParam().expected) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                expected.push_back(GetParam().expected(x, y));
    } else {
        expected = Oracle(path);
        ASSERT_FALSE(expected.empty()) << IMG_GetError();
    }
    Screen full, thumbnail;
    ASSERT_EQ(Draw(path, kFullView, full), "");
    ASSERT_EQ(Draw(path, kThumbnail, thumbnail), "");
    int wrong = 0;
    for (int y = 0; y < 240 && wrong < 5; ++y) {
        for (int x = 0; x < 320 && wrong < 5; ++x) {
            const std::uint32_t want = expected[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)];
            wrong += full.At(x, y) != want;
            EXPECT_EQ(full.At(x, y), want) << "full view at " << x << "," << y;
        }
    }
    for (int y = 1; y <= 118 && wrong < 5; ++y) {
        for (int x = 1; x <= 158 && wrong < 5; ++x) {
            const std::uint32_t want = expected[static_cast<std::size_t>(2 * y) * 320 + static_cast<std::size_t>(2 * x)];
            wrong += thumbnail.At(x, y) != want;
            EXPECT_EQ(thumbnail.At(x, y), want) << "thumbnail at " << x << "," << y;
        }
    }
}

std::function<void(const std::string&)> Bmp(BmpKind kind)
{
    return [kind](const std::string& path) { testsupport::WriteFile(path, MakeBmp(kind, 320, 240)); };
}
std::function<void(const std::string&)> Png(PngKind kind)
{
    return [kind](const std::string& path) { WritePng(path, kind, 320, 240); };
}
std::function<void(const std::string&)> Jpeg(JpegKind kind)
{
    return [kind](const std::string& path) { WriteJpeg(path, kind, 320, 240); };
}

std::uint32_t OverBlack(std::uint32_t colour, std::uint32_t alpha)
{
    const auto scale = [&](int shift) { return ((colour >> shift & 0xFF) * alpha + 127) / 255 << shift; };
    return scale(16) | scale(8) | scale(0);
}
std::uint32_t Grey(std::uint32_t colour)
{
    return (colour >> 8 & 0xFF) * 0x010101;
}
std::uint32_t ColumnAlpha(int x)
{
    return x / 8 % 2 == 0 ? 255 : 96;
}
// A colour as a 16-bit BMP holds it (`bits` of each channel), widened back to
// 8 bits by repeating its top bits: white stays white.
std::uint32_t Widened(std::uint32_t colour, int redBits, int greenBits, int blueBits)
{
    const auto channel = [&](int shift, int bits) {
        const std::uint32_t kept = (colour >> shift & 0xFF) >> (8 - bits);
        return ((kept << (8 - bits)) | (kept << (8 - bits) >> bits)) << shift;
    };
    return channel(16, redBits) | channel(8, greenBits) | channel(0, blueBits);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlbumCameraSizeTest,
    ::testing::Values(
        CameraSizeCase{"Bmp1Bit", Bmp(BmpKind::Bits1), {}}, CameraSizeCase{"Bmp4Bit", Bmp(BmpKind::Bits4), {}},
        CameraSizeCase{"Bmp8Bit", Bmp(BmpKind::Bits8), {}},
        CameraSizeCase{"Bmp4BitRunLength", Bmp(BmpKind::RunLength4), {}},
        CameraSizeCase{"Bmp8BitRunLength", Bmp(BmpKind::RunLength8), {}},
        CameraSizeCase{"Bmp16Bit", Bmp(BmpKind::Bits16),
                       [](int x, int y) { return Widened(PatternColour(PatternIndex(x, y, 16)), 5, 5, 5); }},
        CameraSizeCase{"Bmp16BitMasks", Bmp(BmpKind::Bits16Masks),
                       [](int x, int y) { return Widened(PatternColour(PatternIndex(x, y, 16)), 5, 6, 5); }},
        CameraSizeCase{"Bmp24Bit", Bmp(BmpKind::Bits24), {}},
        CameraSizeCase{"Bmp24BitTopRowFirst", Bmp(BmpKind::TopFirst24), {}},
        CameraSizeCase{"Bmp32Bit", Bmp(BmpKind::Bits32), {}},
        CameraSizeCase{"Bmp32BitMasks", Bmp(BmpKind::Bits32Masks), {}},
        CameraSizeCase{"BmpOldHeader8Bit", Bmp(BmpKind::Core8), {}},
        CameraSizeCase{"BmpOldHeader24Bit", Bmp(BmpKind::Core24), {}},
        CameraSizeCase{"PngRgb", Png(PngKind::Rgb), {}}, CameraSizeCase{"PngPalette", Png(PngKind::Palette), {}},
        CameraSizeCase{"PngGrey", Png(PngKind::Grey), [](int x, int y) { return Grey(PatternColour(PatternIndex(x, y, 16))); }},
        CameraSizeCase{"Png16Bit", Png(PngKind::Rgb16), {}},
        CameraSizeCase{"PngInterlaced", Png(PngKind::Interlaced), {}},
        CameraSizeCase{"PngAlpha", Png(PngKind::Rgba),
                       [](int x, int y) { return OverBlack(PatternColour(PatternIndex(x, y, 16)), ColumnAlpha(x)); }},
        CameraSizeCase{"PngGreyAlpha", Png(PngKind::GreyAlpha),
                       [](int x, int y) { return OverBlack(Grey(PatternColour(PatternIndex(x, y, 16))), ColumnAlpha(x)); }},
        CameraSizeCase{"PngPaletteTransparency", Png(PngKind::PaletteWithTransparency),
                       [](int x, int y) {
                           const int i = PatternIndex(x, y, 16);
                           return OverBlack(PatternColour(i), i % 2 == 0 ? 255 : 96);
                       }},
        CameraSizeCase{"JpegBaseline", Jpeg(JpegKind::Baseline), {}},
        CameraSizeCase{"JpegProgressive", Jpeg(JpegKind::Progressive), {}},
        CameraSizeCase{"JpegGrey", Jpeg(JpegKind::Grey), {}}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- Files of other sizes: shown whole ----

struct LargeCase {
    const char* title;
    std::function<void(const std::string&, int, int, std::uint32_t)> write;
    int width, height;
    ScreenArea picture;  // where the full view shows it
    int tolerance;       // per channel, for lossy coding
};

void PrintTo(const LargeCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumLargePictureTest : public ::testing::TestWithParam<LargeCase> {
protected:
    testsupport::ScratchDir dir_;
};


TEST_P(AlbumLargePictureTest, IsShownWholeInTheFullView)
{
    const LargeCase& c = GetParam();
    constexpr std::uint32_t kColour = 0x40A0C8;
    const std::string path = dir_ / "picture";
    c.write(path, c.width, c.height, kColour);
    Screen screen;
    ASSERT_EQ(Draw(path, kFullView, screen), "");
    const ScreenArea p = c.picture;
    for (const auto& [x, y] : {std::pair{p.x, p.y}, {p.x + p.width - 1, p.y + p.height - 1}, {p.x + p.width / 2, p.y + p.height / 2}})
        EXPECT_PRED3(Near, screen.At(x, y), kColour, c.tolerance) << x << "," << y;
    if (p.x > 0) {
        EXPECT_EQ(screen.At(p.x - 1, p.y), 0u);
    }
    if (p.y > 0) {
        EXPECT_EQ(screen.At(p.x, p.y - 1), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlbumLargePictureTest,
    ::testing::Values(
        LargeCase{"Bmp8BitPhoto",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      testsupport::WriteFile(path, MakeBmp(BmpKind::Bits8, w, h, true, colour));
                  },
                  2000, 1500, {0, 0, 320, 240}, 0},
        LargeCase{"Bmp4BitRunLengthPortrait",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      testsupport::WriteFile(path, MakeBmp(BmpKind::RunLength4, w, h, true, colour));
                  },
                  600, 800, {70, 0, 180, 240}, 0},
        LargeCase{"Bmp24BitSmall",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      testsupport::WriteFile(path, MakeBmp(BmpKind::Bits24, w, h, true, colour));
                  },
                  40, 40, {40, 0, 240, 240}, 0},
        LargeCase{"PngPaletteWide",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      WritePng(path, PngKind::Palette, w, h, true, colour);
                  },
                  3000, 1000, {0, 66, 320, 107}, 0},
        LargeCase{"PngInterlacedPhoto",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      WritePng(path, PngKind::Interlaced, w, h, true, colour);
                  },
                  1024, 768, {0, 0, 320, 240}, 0},
        LargeCase{"JpegBaselinePhone",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      WriteJpeg(path, JpegKind::Baseline, w, h, true, colour);
                  },
                  4000, 3000, {0, 0, 320, 240}, 3},
        LargeCase{"JpegProgressivePhone",
                  [](const std::string& path, int w, int h, std::uint32_t colour) {
                      WriteJpeg(path, JpegKind::Progressive, w, h, true, colour);
                  },
                  2592, 1944, {0, 0, 320, 240}, 3},
        LargeCase{"JpegGreyPortrait",
                  [](const std::string& path, int w, int h, std::uint32_t) {
                      WriteJpeg(path, JpegKind::Grey, w, h, true, 0x40A0C8);
                  },
                  480, 640, {40, 0, 180, 240}, 200}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- Files that are refused, and why ----

// A BMP header with the given fields, followed by `pixelBytes` bytes of pixels.
std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t depth, std::uint32_t compression,
                                    std::size_t pixelBytes)
{
    std::vector<std::uint8_t> bytes(54 + pixelBytes);
    const auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, depth, 2);
    put(30, compression, 4);
    return bytes;
}

using Writer = std::function<void(const std::string&)>;

Writer Bytes(std::vector<std::uint8_t> bytes)
{
    return [bytes](const std::string& path) { testsupport::WriteFile(path, bytes); };
}

// The first half of a file that `write` makes.
Writer Halved(Writer write)
{
    return [write](const std::string& path) {
        write(path);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    };
}

// The first `size` bytes of a file that `write` makes.
Writer Cut(Writer write, std::uintmax_t size)
{
    return [write, size](const std::string& path) {
        write(path);
        std::filesystem::resize_file(path, size);
    };
}

// A file that `write` makes with the byte at `at` changed.
Writer Damage(Writer write, std::size_t at)
{
    return [write, at](const std::string& path) {
        write(path);
        std::string bytes = testsupport::ReadFile(path);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        testsupport::WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
}

struct EntryCase {
    const char* title;
    Writer write;
    const char* reason;  // "": shown; "*": refused with the library's own reason; "damaged: *" likewise, damaged
};

void PrintTo(const EntryCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumEntryTest : public ::testing::TestWithParam<EntryCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumEntryTest, IsShownOrRefusedWithItsReason)
{
    const std::string path = dir_ / "entry";
    GetParam().write(path);
    Screen screen;
    const std::string reason = Draw(path, kThumbnail, screen);
    const std::string expected = GetParam().reason;
    if (!expected.empty() && expected.back() == '*') {
        EXPECT_EQ(reason.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
        EXPECT_GT(reason.size(), expected.size() - 1);
    } else {
        EXPECT_EQ(reason, expected);
    }
    if (!reason.empty() && reason.rfind("damaged: ", 0) != 0) {
        EXPECT_EQ(screen.At(80, 60), 0u);  // the slot is black
    }
}

constexpr std::size_t kRow320 = 320 * 3;


std::size_t Find(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> marker, bool last = false)
{
    const auto at = last ? std::find_end(bytes.begin(), bytes.end(), marker.begin(), marker.end())
                         : std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

// A JPEG whose frame header says 12 bits a sample.
std::vector<std::uint8_t> TwelveBitJpeg()
{
    std::vector<std::uint8_t> bytes = MakeJpeg({64, 48, [](int, int) { return 0x808080u; }});
    const std::size_t frame = Find(bytes, {0xFF, 0xC0});
    bytes[frame + 1] = 0xC1;
    bytes[frame + 4] = 12;
    return bytes;
}

// A progressive JPEG whose last scan is repeated `times` times: each costs a
// few bytes and a walk over every block of the picture.
std::vector<std::uint8_t> RepeatedScans(int times)
{
    std::vector<std::uint8_t> bytes = MakeJpeg({512, 512, [](int, int) { return 0x808080u; }, JpegCoding::Progressive});
    const std::size_t scan = Find(bytes, {0xFF, 0xDA}, true);
    const std::vector<std::uint8_t> last(bytes.begin() + static_cast<std::ptrdiff_t>(scan), bytes.end() - 2);
    for (int i = 0; i < times; ++i)
        bytes.insert(bytes.end() - 2, last.begin(), last.end());
    return bytes;
}

std::uint32_t Crc(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    return ~crc;
}

// A 320x240 PNG with a chunk of `size` bytes of text, after its header, as a
// chunk `claimed` long (which leaves the file cut short when they differ).
std::vector<std::uint8_t> PngWithText(std::uint32_t claimed, std::size_t size)
{
    std::vector<std::uint8_t> png = FileBytes([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240); });
    std::vector<std::uint8_t> chunk = {static_cast<std::uint8_t>(claimed >> 24), static_cast<std::uint8_t>(claimed >> 16),
                                       static_cast<std::uint8_t>(claimed >> 8), static_cast<std::uint8_t>(claimed), 't', 'E',
                                       'X', 't'};
    chunk.insert(chunk.end(), {'C', 'o', 'm', 'm', 'e', 'n', 't', 0});
    chunk.resize(8 + size, 'x');
    const std::uint32_t crc = Crc(chunk.data() + 4, chunk.size() - 4);
    chunk.insert(chunk.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                               static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    if (claimed != size)
        png.resize(33);  // the chunk ends the file
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and the header chunk
    return png;
}

// A 320x240 PNG whose pixel data's checksum is wrong, the data itself intact.
std::vector<std::uint8_t> PngWithBadChecksum()
{
    std::vector<std::uint8_t> png = FileBytes([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240); });
    const std::size_t type = Find(png, {'I', 'D', 'A', 'T'});
    const std::size_t length = std::size_t{png[type - 4]} << 24 | std::size_t{png[type - 3]} << 16 |
                               std::size_t{png[type - 2]} << 8 | png[type - 1];
    png[type + 4 + length] ^= 0xFF;
    return png;
}

// 320x240 at 8 bits with RLE data `data` after an empty palette.
Writer RunLength8(std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes = BmpHeader(320, 240, 8, 1, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return Bytes(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlbumEntryTest,
    ::testing::Values(
        EntryCase{"CameraPicture", Bytes(BmpHeader(320, 240, 24, 0, kRow320 * 240)), ""},
        EntryCase{"WidePicture", Bytes(BmpHeader(16384, 1, 32, 0, 16384 * 4)), ""},
        EntryCase{"Text", Bytes({'/', '*', ' ', 'i', 'm', 'a', 'g', 'e', ' ', '*', '/', '\n'}), "not a BMP, PNG or JPEG picture"},
        EntryCase{"Empty", Bytes({}), "not a BMP, PNG or JPEG picture"},
        EntryCase{"OtherFormat", Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}), "not a BMP, PNG or JPEG picture"},
        EntryCase{"BmpHeaderOnly", Bytes({'B', 'M', 0, 0}), "the picture is cut short"},
        EntryCase{"BmpAbsurdHeight", Bytes(BmpHeader(320, 1000000, 24, 0, kRow320 * 2)),
                  "its size 320x1000000 is not 1 to 16384 pixels each way"},
        EntryCase{"BmpAbsurdTopRowFirstHeight", Bytes(BmpHeader(320, INT32_MIN, 24, 0, kRow320 * 2)),
                  "its size 320x2147483648 is not 1 to 16384 pixels each way"},
        EntryCase{"BmpTooWide", Bytes(BmpHeader(16385, 1, 24, 0, 16385 * 3 + 1)),
                  "its size 16385x1 is not 1 to 16384 pixels each way"},
        EntryCase{"BmpNoWidth", Bytes(BmpHeader(0, 240, 24, 0, 0)), "its size 0x240 is not 1 to 16384 pixels each way"},
        EntryCase{"BmpNegativeWidth", Bytes(BmpHeader(-320, 240, 24, 0, kRow320 * 240)),
                  "its size -320x240 is not 1 to 16384 pixels each way"},
        EntryCase{"BmpCutShort", Bytes(BmpHeader(320, 240, 24, 0, kRow320 * 239)), "damaged: the picture is cut short"},
        EntryCase{"BmpWithoutARow", Bytes(BmpHeader(320, 240, 24, 0, kRow320 - 1)), "the picture is cut short"},
        // Cut within the info header, after the height: nothing of the rest may be taken as zeros.
        EntryCase{"BmpShorterThanItsInfoHeader", Cut(Bytes(BmpHeader(320, 240, 24, 0, 0)), 26), "the picture is cut short"},
        EntryCase{"BmpOddDepth", Bytes(BmpHeader(320, 240, 7, 0, 320 * 240)), "a kind of BMP this program does not show"},
        EntryCase{"BmpRunLengthAt24Bits", Bytes(BmpHeader(320, 240, 24, 1, kRow320 * 240)),
                  "a kind of BMP this program does not show"},
        // Colour masks that leave red out: no red, and no endless widening of no bits.
        EntryCase{"BmpMasksWithoutRed", Bytes([] {
                      std::vector<std::uint8_t> bytes = BmpHeader(4, 1, 16, 3, 12 + 8);
                      bytes[10] = 54 + 12;
                      bytes[58] = 0xE0, bytes[59] = 0x07, bytes[62] = 0x1F;  // green and blue; red's mask is 0
                      return bytes;
                  }()),
                  ""},
        EntryCase{"BmpHoldingAJpeg", Bytes(BmpHeader(320, 240, 24, 4, 1000)), "a kind of BMP this program does not show"},
        EntryCase{"BmpUnknownHeader", Damage(Bytes(BmpHeader(320, 240, 24, 0, kRow320 * 240)), 14),
                  "a kind of BMP this program does not show"},
        // Run-length coding that ends early, jumps far, or runs past the row.
        EntryCase{"BmpRunLengthCutShort", RunLength8({5, 1, 0, 0, 5}), "damaged: the picture is cut short"},
        EntryCase{"BmpRunLengthCutInAPlainStretch", RunLength8({0, 200, 1, 2, 3}), "damaged: the picture is cut short"},
        EntryCase{"BmpRunLengthWithoutData", RunLength8({}), "the picture is cut short"},
        EntryCase{"BmpRunLengthJumpsPastTheEnd", RunLength8({0, 2, 255, 255, 0, 2, 255, 255, 7, 1, 0, 1}), ""},
        EntryCase{"BmpRunLengthRunsPastTheRow", RunLength8({255, 1, 255, 1, 255, 1, 0, 3, 1, 2, 3, 0, 0, 1}), ""},
        EntryCase{"PngCutShort", Halved([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240); }),
                  "damaged: the picture is cut short"},
        EntryCase{"PngDamagedHeader", Damage([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240); }, 17), "*"},
        EntryCase{"PngDamagedPixels", Damage([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240); }, 300),
                  "damaged: *"},
        EntryCase{"PngTooWide", [](const std::string& p) { WritePng(p, PngKind::Grey, 16385, 1); },
                  "its size 16385x1 is not 1 to 16384 pixels each way"},
        EntryCase{"PngHeaderOnly", Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}), "the picture is cut short"},
        EntryCase{"JpegCutShort", Halved([](const std::string& p) { WriteJpeg(p, JpegKind::Baseline, 320, 240); }),
                  "damaged: the picture is cut short"},
        EntryCase{"JpegHeaderCutShort", Cut([](const std::string& p) { WriteJpeg(p, JpegKind::Baseline, 320, 240); }, 100),
                  "the picture is cut short"},
        EntryCase{"JpegGarbage", Bytes({0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}), "*"},
        EntryCase{"JpegTooTall", [](const std::string& p) { WriteJpeg(p, JpegKind::Grey, 8, 16385); },
                  "its size 8x16385 is not 1 to 16384 pixels each way"},
        EntryCase{"Jpeg12Bit", Bytes(TwelveBitJpeg()), "a JPEG of more than 8 bits a sample, which this program does not show"},
        // A scan repeated a thousand times (each a few bytes) would hold the album for minutes.
        EntryCase{"JpegScansWithoutEnd", Bytes(RepeatedScans(1000)), "its scans go on far beyond what its size needs"},
        // A 51-byte file whose text chunk claims 2 GiB, and a picture with 2 MiB of text: chunks
        // that large are refused, not allocated.
        EntryCase{"PngTextClaimingTwoGibibytes", Bytes(PngWithText(0x7FFFFFFF, 10)), "tEXt: chunk data is too large"},
        EntryCase{"PngWithMebibytesOfText", Bytes(PngWithText(2 << 20, 2 << 20)), "tEXt: chunk data is too large"},
        EntryCase{"PngKeptSmallText", Bytes(PngWithText(1000, 1000)), ""},
        EntryCase{"PngBadChecksum", Bytes(PngWithBadChecksum()), "damaged: IDAT: CRC error"},
        // A progressive picture needs all its coefficients at once: 24 MB for this one, more than the handheld holds.
        EntryCase{"JpegProgressiveTooLarge", [](const std::string& p) { WriteJpeg(p, JpegKind::Progressive, 3264, 2448, true); },
                  "a progressive JPEG too large for the handheld's memory"}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- BMP pixels drawn one for one ----

// A BMP of `depth` bits, run-length coded as `compression` says, with the
// pattern's 16 colours as its palette and `data` as its pixels.
std::vector<std::uint8_t> PalettedBmp(int width, int height, std::uint16_t depth, std::uint32_t compression,
                                      std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes = BmpHeader(width, height, depth, compression, 0);
    bytes[10] = 54 + 64;
    bytes[46] = 16;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = PatternColour(i);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16), 0});
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

struct PixelCase {
    const char* title;
    std::function<std::vector<std::uint8_t>()> bytes;
    int width, height;
    std::function<std::uint32_t(int, int)> expected;
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumBmpPixelTest : public ::testing::TestWithParam<PixelCase> {
protected:
    testsupport::ScratchDir dir_;
};

// Drawn into an area of its own size, each pixel of the picture is one screen pixel.
TEST_P(AlbumBmpPixelTest, EveryPixelIsWhereAndWhatTheFileSays)
{
    const PixelCase& c = GetParam();
    const std::string path = dir_ / "picture.bmp";
    testsupport::WriteFile(path, c.bytes());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    const PictureResult result = DrawAlbumPicture(path.c_str(), pixels.data(), c.width, {0, 0, c.width, c.height}, AlbumView::Full);
    ASSERT_EQ(result.outcome, PictureOutcome::Shown) << result.reason;
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
        for (int x = 0; x < c.width && wrong < 5; ++x) {
            const std::uint32_t got = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)];
            wrong += got != c.expected(x, y);
            EXPECT_EQ(got, c.expected(x, y)) << x << "," << y;
        }
    }
}

std::uint32_t Pattern(int x, int y)
{
    return PatternColour(PatternIndex(x, y, 16));
}

// Rows of widths that are not a whole number of 4-byte words are padded in the file.
PixelCase PaddedRows(const char* title, BmpKind kind, int width)
{
    return {title, [kind, width] { return MakeBmp(kind, width, 7); }, width, 7, Pattern};
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlbumBmpPixelTest,
    ::testing::Values(
        PaddedRows("Width5At4Bits", BmpKind::Bits4, 5), PaddedRows("Width318At4Bits", BmpKind::Bits4, 318),
        PaddedRows("Width321At4Bits", BmpKind::Bits4, 321), PaddedRows("Width5At8Bits", BmpKind::Bits8, 5),
        PaddedRows("Width318At8Bits", BmpKind::Bits8, 318), PaddedRows("Width321At8Bits", BmpKind::Bits8, 321),
        PaddedRows("Width5At24Bits", BmpKind::Bits24, 5), PaddedRows("Width318At24Bits", BmpKind::Bits24, 318),
        PaddedRows("Width321At24Bits", BmpKind::Bits24, 321),
        // A 4-bit run alternates its byte's two indexes, the high one first.
        PixelCase{"RunLength4RunOfTwoIndexes", [] { return PalettedBmp(6, 1, 4, 2, {5, 0x12, 0, 0, 0, 1}); }, 6, 1,
                  [](int x, int) { return PatternColour(x == 5 ? 0 : x % 2 == 0 ? 1 : 2); }},
        // Two of index 5, a jump one right and one row up (rows are stored bottom
        // first), one of index 7 there: the jump keeps the column it reached.
        PixelCase{"RunLengthJumpKeepsTheColumn", [] { return PalettedBmp(5, 3, 8, 1, {2, 5, 0, 2, 1, 1, 1, 7, 0, 0, 0, 1}); }, 5,
                  3,
                  [](int x, int y) {
                      if (y == 2 && x < 2)
                          return PatternColour(5);
                      return PatternColour(y == 1 && x == 3 ? 7 : 0);
                  }},
        // Channels of fewer than 8 bits reach the full range: white is white.
        PixelCase{"White16Bits", [] { return MakeBmp(BmpKind::Bits16, 4, 2, true, 0xFFFFFF); }, 4, 2,
                  [](int, int) { return 0xFFFFFFu; }},
        PixelCase{"White16BitsInFiveSixFive", [] { return MakeBmp(BmpKind::Bits16Masks, 4, 2, true, 0xFFFFFF); }, 4, 2,
                  [](int, int) { return 0xFFFFFFu; }},
        PixelCase{"Pattern16BitsInFiveSixFive", [] { return MakeBmp(BmpKind::Bits16Masks, 40, 20); }, 40, 20,
                  [](int x, int y) { return Widened(Pattern(x, y), 5, 6, 5); }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(AlbumPaletteTest, IndexesPastThePaletteShowBlack)
{
    // Two palette entries, red and green; the pixels use indexes 0, 1, 2 and 255.
    std::vector<std::uint8_t> bytes = BmpHeader(4, 1, 8, 0, 8 + 4);
    bytes[10] = 54 + 8;
    bytes[46] = 2;
    const std::uint8_t palette[8] = {0, 0, 255, 0, 0, 255, 0, 0};
    std::copy(palette, palette + 8, bytes.begin() + 54);
    const std::uint8_t pixels[4] = {0, 1, 2, 255};
    std::copy(pixels, pixels + 4, bytes.begin() + 62);
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "palette.bmp", bytes);
    Screen screen;
    ASSERT_EQ(Draw(dir / "palette.bmp", {0, 0, 4, 1}, screen), "");
    EXPECT_EQ(screen.At(0, 0), 0xFF0000u);
    EXPECT_EQ(screen.At(1, 0), 0x00FF00u);
    EXPECT_EQ(screen.At(2, 0), 0u);
    EXPECT_EQ(screen.At(3, 0), 0u);
}

TEST(AlbumPaletteTest, PngIndexesPastThePaletteShowBlack)
{
    // A 2-entry palette PNG whose pixels use index 7: libpng shows it black.
    testsupport::ScratchDir dir;
    const std::string path = dir / "palette.png";
    WritePng(path, PngKind::Palette, 16, 1, true, 0xFFFFFF);  // index 0 everywhere, 16 entries
    // Cut the palette to two entries and point the pixels past it: rewrite
    // with libpng's own writer instead of patching bytes.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_benign_errors(png, 1);
    png_init_io(png, file);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = {{255, 255, 255}, {0, 0, 255}};
    png_set_PLTE(png, info, colours, 2);
    png_write_info(png, info);
    png_byte row[2] = {1, 7};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    Screen screen;
    ASSERT_EQ(Draw(path, {0, 0, 2, 1}, screen), "");
    EXPECT_EQ(screen.At(0, 0), 0x0000FFu);
    EXPECT_EQ(screen.At(1, 0), 0u);
}

TEST(AlbumHostileFileTest, DataFarBeyondTheHeaderIsNeitherReadNorWaitedFor)
{
    // The pixels said to start near 4 GiB into a sparse file: refused without reading up to there.
    testsupport::ScratchDir dir;
    std::vector<std::uint8_t> bytes = BmpHeader(320, 240, 24, 0, 0);
    bytes[10] = 0x00, bytes[11] = 0xFF, bytes[12] = 0xFF, bytes[13] = 0xFF;
    const std::string path = dir / "far.bmp";
    testsupport::WriteFile(path, bytes);
    std::filesystem::resize_file(path, 0xFFFF0000ull);
    Screen screen;
    EXPECT_EQ(Draw(path, kThumbnail, screen), "the picture is cut short");
}

// Coded data that runs on for gigabytes, most of it a sparse file's hole:
// refused after a bounded read, not read to its end.
struct OverlongCase {
    const char* title;
    std::function<std::vector<std::uint8_t>(const std::string&)> start;  // the file's first bytes
    const char* reason = "its data runs on far beyond what its size needs";
};

void PrintTo(const OverlongCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumOverlongTest : public ::testing::TestWithParam<OverlongCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumOverlongTest, IsRefusedAfterABoundedRead)
{
    const std::string path = dir_ / "entry";
    const std::vector<std::uint8_t> start = GetParam().start(dir_ / "small");
    testsupport::WriteFile(path, start);
    std::filesystem::resize_file(path, std::max<std::uintmax_t>(start.size(), 3ull << 30));
    Screen screen;
    EXPECT_EQ(Draw(path, kThumbnail, screen), GetParam().reason);
}

std::vector<std::uint8_t> Contents(const std::string& path)
{
    const std::string bytes = testsupport::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlbumOverlongTest,
    ::testing::Values(
        // A side chunk two gigabytes long after the header: refused by its length alone.
        OverlongCase{"PngLongSideChunk",
                     [](const std::string& small) {
                         WritePng(small, PngKind::Rgb, 8, 8);
                         std::vector<std::uint8_t> bytes = Contents(small);
                         bytes.resize(8 + 25);  // the signature and the header chunk
                         const std::uint8_t chunk[8] = {0x7F, 0xFF, 0xFF, 0x00, 'z', 'z', 'Z', 'z'};
                         bytes.insert(bytes.end(), chunk, chunk + 8);
                         return bytes;
                     },
                     "zzZz: chunk data is too large"},
        // A progressive picture whose last scan is followed by zeros, not its end marker.
        OverlongCase{"JpegProgressiveWithoutEnd",
                     [](const std::string& small) {
                         WriteJpeg(small, JpegKind::Progressive, 64, 64);
                         std::vector<std::uint8_t> bytes = Contents(small);
                         bytes.resize(bytes.size() - 2);
                         return bytes;
                     }},
        // Run-length coding that jumps nowhere, over and over (36 MB of it).
        OverlongCase{"BmpRunLengthStandingStill",
                     [](const std::string&) {
                         std::vector<std::uint8_t> bytes = BmpHeader(320, 240, 8, 1, 36 << 20);
                         for (std::size_t i = 54; i < bytes.size(); i += 4)
                             bytes[i + 1] = 2;  // 0, 2, 0, 0: a jump of nothing
                         return bytes;
                     }}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
