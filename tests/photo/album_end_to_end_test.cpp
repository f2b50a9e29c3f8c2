// The whole photo program in the virtual handheld: capture, a picture, the
// album, its full view, back to capture, quit.
#include <algorithm>
#include <cstdlib>
#include <set>

#include <sys/stat.h>

#include "album_files.h"
#include "photo_run.h"

namespace {

using AlbumEndToEndTest = PhotoRun;

constexpr std::uint32_t kPicture = 0x828C96;  // camera bytes 130, 140, 150, no effect

TEST_F(AlbumEndToEndTest, CaptureAlbumFullViewAndBack)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    MakeFolder("screendump");
    UseUniformCamera(130, 140, 150);
    const testsupport::ProgramRun run = Run(
        "frame 2 press 10\n"
        "frame 3 press 14\n"
        "after 600 press 18\n"
        "after 600 press 18\n"
        "after 600 press 14\n"
        "frame 6 press 8\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("PHOTOORVEL: Written to ./capture/orvel-000001.bmp!\n"), std::string::npos);
    EXPECT_EQ(testsupport::CountEvents(SimEvents(), "video0 open"), 2);
    // The page, and the page again after the full view.
    EXPECT_EQ(testsupport::CountOccurrences(run.output, "PHOTOORVEL: Display 4 new pictures\n"), 2);

    bool sawPage = false, sawFullView = false;
    for (const std::string& name : DumpNames()) {
        const testsupport::Bmp screen = Dump(name);
        ASSERT_EQ(screen.width, 320) << name;
        const bool full = std::all_of(screen.pixels.begin(), screen.pixels.end(), [](auto p) { return p == kPicture; });
        sawFullView = sawFullView || full;
        // A page: the thumbnail top-left, framed in white, the other quadrants black.
        sawPage = sawPage || (screen.At(80, 60) == kPicture && screen.At(0, 0) == 0xFFFFFF &&
                              screen.At(159, 119) == 0xFFFFFF && screen.At(240, 60) == 0 && screen.At(80, 180) == 0);
    }
    EXPECT_TRUE(sawPage);
    EXPECT_TRUE(sawFullView);
}

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 3)
            return false;
    }
    return true;
}

// A card filled from a computer as well as by the camera: every picture is
// shown whole, in its thumbnail and in the full view.
TEST_F(AlbumEndToEndTest, PicturesFromOtherDevicesAreShownWhole)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    MakeFolder("screendump");
    UseUniformCamera(130, 140, 150);
    const std::uint32_t bmp = 0x30C060, png = 0xC03060, jpeg = 0x6030C0;
    testsupport::WriteFile(dir_ / "capture/drawing.bmp", album_test::MakeBmp(album_test::BmpKind::Bits8, 200, 150, true, bmp));
    album_test::WritePng(dir_ / "capture/screenshot.png", album_test::PngKind::Palette, 640, 480, true, png);
    album_test::WriteJpeg(dir_ / "capture/phone.jpg", album_test::JpegKind::Baseline, 4000, 3000, true, jpeg);
    const testsupport::ProgramRun run = Run(
        "frame 2 press 10\n"
        "frame 3 press 14\n"
        "after 600 press 18\nafter 600 press 18\n"
        "after 600 press 7\nafter 300 press 18\nafter 600 press 18\n"
        "after 600 press 3\nafter 300 press 18\nafter 600 press 18\n"
        "after 600 press 5\nafter 300 press 18\nafter 600 press 18\n"
        "after 600 press 8\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Cannot show"), std::string::npos) << run.output;

    const std::set<std::uint32_t> all = {kPicture, bmp, png, jpeg};
    std::set<std::uint32_t> fullViews;
    bool sawPage = false;
    for (const std::string& name : DumpNames()) {
        const testsupport::Bmp screen = Dump(name);
        for (std::uint32_t colour : all) {
            if (Near(screen.At(0, 0), colour) && Near(screen.At(160, 120), colour) && Near(screen.At(319, 239), colour))
                fullViews.insert(colour);
        }
        std::set<std::uint32_t> thumbnails;
        for (const auto& [x, y] : {std::pair{80, 60}, {240, 60}, {80, 180}, {240, 180}}) {
            for (std::uint32_t colour : all) {
                if (Near(screen.At(x, y), colour) && Near(screen.At(x - 78, y - 58), colour) &&
                    Near(screen.At(x + 77, y + 58), colour))
                    thumbnails.insert(colour);
            }
        }
        sawPage = sawPage || thumbnails == all;
    }
    EXPECT_TRUE(sawPage);
    EXPECT_EQ(fullViews, all);
}

// A hostile card: pipes in place of the counter and in the album, a BMP that
// claims an absurd height, a picture already under the counter's number. The
// program neither hangs nor crashes nor replaces the picture.
TEST_F(AlbumEndToEndTest, HostileCardNeitherBlocksNorCrashesNorLosesAPicture)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    UseUniformCamera(130, 140, 150);
    ASSERT_EQ(mkfifo((dir_ / "photoorvel.dat").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir_ / "capture/pipe").c_str(), 0644), 0);
    testsupport::WriteFile(dir_ / "capture/orvel-000001.bmp", {'o', 'l', 'd'});
    std::vector<std::uint8_t> tall(54 + 320 * 3 * 2);
    tall[0] = 'B', tall[1] = 'M', tall[10] = 54, tall[14] = 40, tall[18] = 0x40, tall[19] = 1, tall[26] = 1, tall[28] = 24;
    tall[22] = 0x40, tall[23] = 0x42, tall[24] = 0x0F;  // 1000000 rows
    testsupport::WriteFile(dir_ / "capture/tall.bmp", tall);

    // A picture, the album's page and each entry's full view, back, quit.
    const testsupport::ProgramRun run = Run(
        "frame 2 press 10\n"
        "frame 3 press 14\n"
        "after 400 press 18\nafter 300 press 18\n"
        "after 300 press 6\nafter 300 press 18\nafter 300 press 18\n"
        "after 300 press 3\nafter 300 press 18\nafter 300 press 18\n"
        "after 300 press 5\nafter 300 press 18\nafter 300 press 18\n"
        "after 300 press 8\n",
        {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("PHOTOORVEL: Written to ./capture/orvel-000002.bmp!\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("PHOTOORVEL: Could not write ./photoorvel.dat: not a regular file\n"), std::string::npos);
    EXPECT_NE(run.output.find("PHOTOORVEL: Cannot show ./capture/pipe: not a regular file\n"), std::string::npos);
    EXPECT_NE(run.output.find("PHOTOORVEL: Cannot show ./capture/tall.bmp: its size 320x1000000 is not 1 to 16384 "
                              "pixels each way\n"),
              std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(dir_ / "capture/orvel-000001.bmp"), "old");
}

// The handheld's 64 MiB: every picture is shown or refused with a reason,
// and none ends the program, neither one too large for the memory nor one
// that leaves little beside it.
TEST_F(AlbumEndToEndTest, UnderTheHandheldsMemoryEveryPictureIsShownOrRefused)
{
#if defined(__arm__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the emulator and the sanitizers take address space of their own";
#endif
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    UseUniformCamera(130, 140, 150);
    const auto photo = [&](const char* name, int width, int height, album_test::JpegCoding coding, bool thumbnail) {
        album_test::PhotoJpeg jpeg{width, height, album_test::PhotoColours(width, height), coding};
        if (thumbnail)
            jpeg.thumbnail = album_test::MakeJpeg({160, 120, album_test::PhotoColours(160, 120)});
        testsupport::WriteFile(dir_ / (std::string("capture/") + name), album_test::MakeJpeg(jpeg));
    };
    photo("camera.jpg", 4000, 3000, album_test::JpegCoding::Colour, true);
    photo("progressive.jpg", 2592, 1944, album_test::JpegCoding::Progressive, false);
    photo("large-progressive.jpg", 3264, 2448, album_test::JpegCoding::Progressive, false);
    LimitAddressSpace(64);
    // The page, then each picture's full view.
    const testsupport::ProgramRun run = Run(
        "frame 2 press 14\n"
        "after 600 press 18\nafter 600 press 18\n"
        "after 600 press 7\nafter 300 press 18\nafter 600 press 18\n"
        "after 600 press 3\nafter 300 press 18\nafter 600 press 18\n"
        "after 600 press 8\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(testsupport::CountOccurrences(run.output, "PHOTOORVEL: Cannot show"),
              testsupport::CountOccurrences(run.output, "PHOTOORVEL: Cannot show ./capture/large-progressive.jpg: a "
                                                        "progressive JPEG too large for the handheld's memory\n"))
        << run.output;
    EXPECT_GE(testsupport::CountOccurrences(run.output, "large-progressive.jpg: a progressive JPEG too large"), 1) << run.output;
}

}  // namespace
