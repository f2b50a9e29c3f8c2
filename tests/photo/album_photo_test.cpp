// Photos as phones and cameras write them: turned by their EXIF orientation,
// shown on a page through their embedded thumbnail, in their colour codings;
// and damaged pictures of every format, shown as far as they decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "album.h"
#include "album_files.h"
#include "capture.h"

namespace {

using namespace album_test;

// Draws `path` into `area` of `screen`, giving the album the screen's row length of 320 pixels,
// and returns the album's outcome and reason unchanged.
PictureResult Draw(const std::string& path, ScreenArea area, AlbumView view, Screen& screen)
{
    return DrawAlbumPicture(path.c_str(), screen.pixels.data(), 320, area, view);
}

// Lossy coding of solid areas stays within this of each channel.
bool Close(std::uint32_t a, std::uint32_t b)
{
    // A tolerance of 24 in every channel, so a lossy colour such as 0xE02020 still matches when it
    // decodes as 0xD0302A.
    return Near(a, b, 24);
}

// ---- Orientation: a picture whose four corners differ ----

constexpr std::uint32_t kRed = 0xE02020, kGreen = 0x20E020, kBlue = 0x2020E0, kWhite = 0xE0E0E0;

// Splits the picture into four quadrants at half its width and height: red top left, green top
// right, blue bottom left and white bottom right. For example, in 640x480, (320, 0) is right of
// 640 / 2, so it is green.
std::uint32_t Corners(int x, int y, int width, int height)
{
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

struct OrientationCase {
    const char* title;
    int orientation;       // the EXIF tag; 0 for none
    // The colour each stored quadrant must show at after turning, in the order the test's corner
    // loop uses: corner % 2 picks left or right, corner < 2 picks top.
    std::uint32_t shown[4];  // top-left, top-right, bottom-left, bottom-right as shown
};

void PrintTo(const OrientationCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumOrientationTest : public ::testing::TestWithParam<OrientationCase> {
protected:
    testsupport::ScratchDir dir_;
};

// The page shows the embedded thumbnail and the full view the photo itself:
// both turned upright, with the proportions of the picture as shown.
TEST_P(AlbumOrientationTest, PageAndFullViewShowThePhotoUpright)
{
    const OrientationCase& c = GetParam();
    // The thumbnail carries the same quadrants as the photo, so the page and the full view must
    // show the same four colours.
    PhotoJpeg thumbnail{160, 120, [](int x, int y) { return Corners(x, y, 160, 120); }};
    PhotoJpeg photo{640, 480, [](int x, int y) { return Corners(x, y, 640, 480); }};
    photo.orientation = c.orientation;
    photo.thumbnail = MakeJpeg(thumbnail);
    const std::string path = dir_ / "photo.jpg";
    testsupport::WriteFile(path, MakeJpeg(photo));
    // Orientations 5 to 8 swap rows and columns, so the shape shown is 480x640 rather than
    // 640x480.
    const bool turned = c.orientation >= 5;
    for (const auto& [area, view] : {std::pair{kFullView, AlbumView::Full}, {kThumbnail, AlbumView::Page}}) {
        Screen screen;
        const PictureResult result = Draw(path, area, view, screen);
        ASSERT_EQ(result.outcome, PictureOutcome::Shown) << result.reason;
        const FittedSize fitted = turned ? FitInto(area, 480, 640) : FitInto(area, 640, 480);
        // Centres the fitted picture in the area. If the fit is 180x240 in the full view, left is
        // (320 - 180) / 2 = 70 and top is 0.
        const int left = area.x + (area.width - fitted.width) / 2, top = area.y + (area.height - fitted.height) / 2;
        for (int corner = 0; corner < 4; ++corner) {
            // Samples the middle of each quadrant, at a quarter or three quarters of the fitted
            // size, away from the edges where lossy coding mixes colours.
            const int x = left + fitted.width * (corner % 2 == 0 ? 1 : 3) / 4;
            const int y = top + fitted.height * (corner < 2 ? 1 : 3) / 4;
            EXPECT_PRED2(Close, screen.At(x, y), c.shown[corner])
                << (view == AlbumView::Full ? "full view" : "page") << ", corner " << corner;
        }
        // Black beside a picture turned upright.
        if (turned) {
            // The pixels just left and just right of an upright portrait, on the area's middle
            // row, must be black and not the screen's starting fill.
            EXPECT_EQ(screen.At(left - 1, area.y + area.height / 2), 0u);
            EXPECT_EQ(screen.At(left + fitted.width, area.y + area.height / 2), 0u);
        }
    }
}

// Each case's title names its test, so a failure names the orientation.
INSTANTIATE_TEST_SUITE_P(
    Orientations, AlbumOrientationTest,
    ::testing::Values(OrientationCase{"NoTag", 0, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"AsStored1", 1, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"MirroredLeftToRight2", 2, {kGreen, kRed, kWhite, kBlue}},
                      OrientationCase{"TurnedHalfRound3", 3, {kWhite, kBlue, kGreen, kRed}},
                      OrientationCase{"MirroredTopToBottom4", 4, {kBlue, kWhite, kRed, kGreen}},
                      OrientationCase{"MirroredOnTheMainDiagonal5", 5, {kRed, kBlue, kGreen, kWhite}},
                      OrientationCase{"TurnedAQuarterClockwise6", 6, {kBlue, kRed, kWhite, kGreen}},
                      OrientationCase{"MirroredOnTheOtherDiagonal7", 7, {kWhite, kGreen, kBlue, kRed}},
                      OrientationCase{"TurnedAQuarterAnticlockwise8", 8, {kGreen, kWhite, kRed, kBlue}}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- The embedded thumbnail: used on a page only when it will do ----

std::function<std::uint32_t(int, int)> Solid(std::uint32_t colour)
{
    // Ignores the position, giving one colour over the whole picture.
    return [colour](int, int) { return colour; };
}

struct ThumbnailCase {
    const char* title;
    int photoWidth, photoHeight;
    std::function<std::vector<std::uint8_t>()> thumbnail;
    // The photo is solid blue and every real thumbnail is solid red, so the page's colour shows
    // which one was drawn.
    bool used;  // the page shows the thumbnail (red), not the photo (blue)
};

void PrintTo(const ThumbnailCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumThumbnailTest : public ::testing::TestWithParam<ThumbnailCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumThumbnailTest, PageUsesAThumbnailThatWillDoAndTheFullViewThePhoto)
{
    const ThumbnailCase& c = GetParam();
    PhotoJpeg photo{c.photoWidth, c.photoHeight, Solid(kBlue)};
    photo.thumbnail = c.thumbnail();
    const std::string path = dir_ / "photo.jpg";
    testsupport::WriteFile(path, MakeJpeg(photo));
    Screen page, full;
    const PictureResult onPage = Draw(path, kThumbnail, AlbumView::Page, page);
    EXPECT_EQ(onPage.outcome, PictureOutcome::Shown) << onPage.reason;
    // The expected rectangle follows the photo's proportions, whatever shape the thumbnail has.
    const FittedSize fitted = FitInto(kThumbnail, c.photoWidth, c.photoHeight);
    const int left = kThumbnail.x + (kThumbnail.width - fitted.width) / 2;
    const int top = kThumbnail.y + (kThumbnail.height - fitted.height) / 2;
    // Checks the first and last pixel of the fitted rectangle, so a thumbnail drawn at the wrong
    // size or place shows up.
    for (const auto& [x, y] : {std::pair{left, top}, {left + fitted.width - 1, top + fitted.height - 1}})
        EXPECT_PRED2(Close, page.At(x, y), c.used ? kRed : kBlue) << x << "," << y;
    ASSERT_EQ(Draw(path, kFullView, AlbumView::Full, full).outcome, PictureOutcome::Shown);
    // The full view must show the blue photo even when the page used the red thumbnail.
    EXPECT_PRED2(Close, full.At(160, 120), kBlue);
}

std::function<std::vector<std::uint8_t>()> RedJpeg(int width, int height)
{
    // Made inside a lambda, so the JPEG is built when the case runs rather than when the cases are
    // listed.
    return [width, height] { return MakeJpeg({width, height, Solid(kRed)}); };
}

// 160x122 is about 1.7 per cent off 4:3. The 1280x720 photo is 16:9 against a 4:3 thumbnail. At
// 80x60 the thumbnail is smaller than the 158x118 slot. An empty vector means the photo has no
// thumbnail at all.
INSTANTIATE_TEST_SUITE_P(
    Thumbnails, AlbumThumbnailTest,
    ::testing::Values(
        ThumbnailCase{"PhonesOwn", 1280, 960, RedJpeg(160, 120), true},
        ThumbnailCase{"WithinAFewPerCentOfTheProportions", 1280, 960, RedJpeg(160, 122), true},
        ThumbnailCase{"LargeDecodedAtAQuarter", 1280, 960, RedJpeg(640, 480), true},
        ThumbnailCase{"OfAnotherShape", 1280, 720, RedJpeg(160, 120), false},
        ThumbnailCase{"TooSmallForTheSlot", 1280, 960, RedJpeg(80, 60), false},
        ThumbnailCase{"NotAJpeg", 1280, 960, [] { return std::vector<std::uint8_t>(2000, 0x55); }, false},
        ThumbnailCase{"CutShort",
                      1280, 960,
                      [] {
                          std::vector<std::uint8_t> bytes = MakeJpeg({160, 120, Solid(kRed)});
                          // Keeps only the first half of a valid JPEG, so the thumbnail's scan
                          // ends partway.
                          bytes.resize(bytes.size() / 2);
                          return bytes;
                      },
                      false},
        ThumbnailCase{"None", 1280, 960, [] { return std::vector<std::uint8_t>{}; }, false}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- Colour codings of the JPEGs people have ----

constexpr std::uint32_t kBands[4] = {0xC02010, 0x10C040, 0x3040C0, 0xD0D020};

struct CodingCase {
    const char* title;
    JpegCoding coding;
};

void PrintTo(const CodingCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumJpegCodingTest : public ::testing::TestWithParam<CodingCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumJpegCodingTest, IsShownInTrueColours)
{
    const std::string path = dir_ / "photo.jpg";
    // x / 160 gives bands 0 to 3 across the 640 columns, so each band is 160 columns wide.
    testsupport::WriteFile(path, MakeJpeg({640, 480, [](int x, int) { return kBands[x / 160]; }, GetParam().coding}));
    Screen screen;
    const PictureResult result = Draw(path, kFullView, AlbumView::Full, screen);
    ASSERT_EQ(result.outcome, PictureOutcome::Shown) << result.reason;
    // The full view halves 640 columns to 320, so each band covers 80 screen columns. Band 2 is
    // sampled at its centre column 200, on the middle row.
    for (int band = 0; band < 4; ++band)
        EXPECT_PRED2(Close, screen.At(band * 80 + 40, 120), kBands[band]) << band;
}

INSTANTIATE_TEST_SUITE_P(Codings, AlbumJpegCodingTest,
                         ::testing::Values(CodingCase{"Huffman", JpegCoding::Colour},
                                           CodingCase{"Progressive", JpegCoding::Progressive},
                                           CodingCase{"Arithmetic", JpegCoding::Arithmetic},
                                           CodingCase{"AdobeCmyk", JpegCoding::AdobeCmyk},
                                           CodingCase{"AdobeYcck", JpegCoding::AdobeYcck}),
                         [](const auto& info) { return std::string(info.param.title); });

// ---- Damaged pictures: what decodes is shown, the rest black, and said ----

constexpr std::uint32_t kGrey = 0xC0C0C0;

using Bytes = std::function<std::vector<std::uint8_t>()>;

// Where a file's coded pixels start: a JPEG's first scan, a PNG's first data chunk.
std::size_t CodedDataStart(const std::vector<std::uint8_t>& bytes)
{
    // Returns the marker's index, or bytes.size() when the marker is absent, because std::search
    // then returns end().
    const auto find = [&](std::initializer_list<std::uint8_t> marker) {
        return static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) - bytes.begin());
    };
    // A first byte of 0xFF is taken as a JPEG, and its first scan starts at the FF DA marker. The
    // vector must not be empty.
    if (bytes[0] == 0xFF)
        return find({0xFF, 0xDA});
    // 0x89 opens the PNG signature. The index found is the chunk type 'IDAT', just after that
    // chunk's length field.
    if (bytes[0] == 0x89)
        return find({'I', 'D', 'A', 'T'});
    // Any other file, such as a BMP, counts as coded data from its first byte, so the cut takes a
    // share of the whole file.
    return 0;
}

// The bytes `make` gives, cut to `share` of their coded pixels, with `tail` after.
Bytes CutAt(Bytes make, double share, std::vector<std::uint8_t> tail = {})
{
    return [make, share, tail] {
        std::vector<std::uint8_t> bytes = make();
        const std::size_t start = CodedDataStart(bytes);
        // Keeps everything before `start` plus `share` of the rest. For example, a 10000-byte file
        // with its scan at 600 and share 0.5 becomes 600 + 4700 = 5300 bytes.
        bytes.resize(start + static_cast<std::size_t>(static_cast<double>(bytes.size() - start) * share));
        // The tail goes after the cut, such as FF D9 to end the file with a proper end marker.
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
}


struct DamageCase {
    const char* title;
    Bytes bytes;
    // Compared word for word with the album's reason.
    const char* reason;
    bool topShown, bottomShown;  // the picture's first and last rows on the screen
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumDamageTest : public ::testing::TestWithParam<DamageCase> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(AlbumDamageTest, ShowsWhatDecodesAndSaysItIsDamaged)
{
    const DamageCase& c = GetParam();
    const std::string path = dir_ / "picture";
    testsupport::WriteFile(path, c.bytes());
    Screen screen;
    const PictureResult result = Draw(path, kFullView, AlbumView::Full, screen);
    EXPECT_EQ(result.outcome, PictureOutcome::Damaged);
    EXPECT_EQ(result.reason, c.reason);
    // Looks one row in from the top and the bottom of a 320x240 picture shown one for one in the
    // full view, at the middle column.
    for (const auto& [y, shown] : {std::pair{1, c.topShown}, {238, c.bottomShown}}) {
        if (shown)
            EXPECT_PRED2(Close, screen.At(160, y), kGrey) << "row " << y;
        else
            EXPECT_EQ(screen.At(160, y), 0u) << "row " << y;  // black, not a guess at the missing pixels
    }
}

std::vector<std::uint8_t> GreyJpeg(JpegCoding coding)
{
    // Solid grey at the screen's own size, so every row that decodes lands on the screen unscaled.
    return MakeJpeg({320, 240, Solid(kGrey), coding});
}

// The BMPs are cut at half the whole file. Rows stored bottom first then keep only the bottom
// rows, and top-first files keep only the top rows. The PNG uses zlib level 0, so its data is
// stored uncompressed and 60 per cent of IDAT keeps most of the rows.
INSTANTIATE_TEST_SUITE_P(
    Pictures, AlbumDamageTest,
    ::testing::Values(
        // Stored bottom row first: the rows the file holds are the bottom ones.
        DamageCase{"BmpCutShort", CutAt([] { return MakeBmp(BmpKind::Bits24, 320, 240, true, kGrey); }, 0.5),
                   "the picture is cut short", false, true},
        DamageCase{"BmpTopRowFirstCutShort", CutAt([] { return MakeBmp(BmpKind::TopFirst24, 320, 240, true, kGrey); }, 0.5),
                   "the picture is cut short", true, false},
        DamageCase{"BmpRunLengthCutShort", CutAt([] { return MakeBmp(BmpKind::RunLength8, 320, 240, true, kGrey); }, 0.5),
                   "the picture is cut short", false, true},
        // Stored uncompressed, so that the cut leaves most of the rows.
        DamageCase{"PngCutShort",
                   CutAt([] { return FileBytes([](const std::string& p) { WritePng(p, PngKind::Rgb, 320, 240, true, kGrey, 0); }); },
                         0.6),
                   "the picture is cut short", true, false},
        DamageCase{"JpegCutShort", CutAt([] { return GreyJpeg(JpegCoding::Colour); }, 0.5), "the picture is cut short", true,
                   false},
        DamageCase{"JpegDataEndingEarly", CutAt([] { return GreyJpeg(JpegCoding::Colour); }, 0.5, {0xFF, 0xD9}),
                   "Corrupt JPEG data: premature end of data segment", true, false},
        // A progressive picture has gathered what its scans held for every row.
        DamageCase{"JpegProgressiveCutShort", CutAt([] { return GreyJpeg(JpegCoding::Progressive); }, 0.7),
                   "the picture is cut short", true, true}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
