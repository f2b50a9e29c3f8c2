// The whole photo program in the virtual handheld: capture, a picture, the
// album, its full view, back to capture, quit.
#include <algorithm>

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

}  // namespace
