// photoorvel's start-up, viewfinder and shutdown, as a process in the virtual handheld.
#include <chrono>
#include <map>
#include <set>

#include "photo_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using StartUpTest = PhotoRun;

constexpr std::uint32_t kWhite = 0x00FFFFFF;

int Tenths(const std::string& dumpName)
{
    return std::stoi(dumpName.substr(2, 6));
}

bool AllBlack(const testsupport::Bmp& bmp)
{
    return bmp.width == 320 && std::all_of(bmp.pixels.begin(), bmp.pixels.end(), [](std::uint32_t p) { return p == 0; });
}

TEST_F(StartUpTest, WithoutDataItEndsAtOnceWithoutTouchingTheCamera)
{
    MakeFolder("screendump");
    const auto start = Clock::now();
    const testsupport::ProgramRun run = Run("frame 1 press 8\n");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "data/osd.bmp not found\n");
    EXPECT_EQ(testsupport::CountEvents(SimEvents(), "video0"), 0);
    EXPECT_TRUE(DumpNames().empty());
}

TEST_F(StartUpTest, WithoutAVideoModeItEndsWithAFailure)
{
    ProvideData({"osd.bmp"});
    const testsupport::ProgramRun run = Run("", {"SDL_VIDEODRIVER=no-such-driver"});
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "SDL_SetVideoMode screen not initialised.\n");
    EXPECT_EQ(testsupport::CountEvents(SimEvents(), "video0"), 0);
}

TEST_F(StartUpTest, WithOnlyTheSheetCaptureBeginsAtOnceAndEndsOnABlackScreen)
{
    ProvideData({"osd.bmp"});
    MakeFolder("screendump");
    const testsupport::ProgramRun run = Run("frame 2 press 8\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("PHOTOORVEL: Opened camera device\n"), std::string::npos);
    const std::vector<std::string> dumps = DumpNames();
    ASSERT_FALSE(dumps.empty());
#if !defined(__arm__)
    // By the program's own clock: the first screen comes before the splash's
    // 2.1 s wait could have ended. (Under the ARM build's emulator, the program's
    // own work before its first screen takes seconds on a busy machine, as long
    // as the wait, so the time tells nothing there.)
    EXPECT_LT(Tenths(dumps.front()), 21);
#endif
    EXPECT_TRUE(AllBlack(Dump(dumps.back())));
    EXPECT_EQ(SimEvents().back(), "video0 close");
}

TEST_F(StartUpTest, NoCameraShowsItsMessageForThreeSecondsAndEnds)
{
    ProvideData({"osd.bmp"});
    MakeFolder("screendump");
    camera_ = "none";
    const testsupport::ProgramRun run = Run("");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("PHOTOORVEL: Could not open video device\n"), std::string::npos);
    const std::vector<std::string> dumps = DumpNames();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_GE(Tenths(dumps[1]) - Tenths(dumps[0]), 30);
    const testsupport::Bmp message = Dump(dumps[0]);
    EXPECT_FALSE(AllBlack(message));
    // Only the message's area is drawn on the black screen.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (x < 105 || x >= 105 + 109 || y < 116 || y >= 116 + 8) {
                ASSERT_EQ(message.At(x, y), 0u) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(AllBlack(Dump(dumps[1])));
}

// The whole viewfinder: start images, then every effect in turn over a
// camera of one colour, with the marks and indicators on every frame.
TEST_F(StartUpTest, ViewfinderShowsEveryEffectWithItsOverlays)
{
    ProvideData({"splash.png", "keys.png", "osd.bmp"});
    MakeFolder("screendump");
    // Bright enough that the camera's calibration takes a single frame.
    UseUniformCamera(130, 140, 150);
    std::string script;
    for (int frame = 2; frame <= 14; frame += 2)
        script += "frame " + std::to_string(frame) + " press 13\n";
    script += "frame 16 press 8\n";
    const testsupport::ProgramRun run = Run(script);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string> dumps = DumpNames();
    ASSERT_GE(dumps.size(), 16u);
    // The key help follows the splash after 2.1 s, drawn over it.
    EXPECT_GE(Tenths(dumps[1]) - Tenths(dumps[0]), 21);
    EXPECT_NE(Dump(dumps[0]).pixels, Dump(dumps[1]).pixels);
    EXPECT_GE(Tenths(dumps[2]) - Tenths(dumps[1]), 30);

    // The colour of camera pixel (130, 140, 150) under each effect.
    const std::map<std::uint32_t, int> effectOf = {{0x828C96, 0}, {0x8C8C8C, 1}, {0x820000, 2}, {0x008C00, 3},
                                                   {0x000096, 4}, {0x988F23, 6}};
    std::set<int> seen;
    for (std::size_t i = 2; i + 1 < dumps.size(); ++i) {
        const testsupport::Bmp frame = Dump(dumps[i]);
        ASSERT_EQ(frame.width, 320) << dumps[i];
        EXPECT_EQ(frame.At(10, 10), kWhite) << dumps[i];
        EXPECT_EQ(frame.At(175, 135), kWhite) << dumps[i];
        const std::uint32_t picture = frame.At(100, 50);
        if (const auto found = effectOf.find(picture); found != effectOf.end()) {
            seen.insert(found->second);
            if (found->second == 0) {
                EXPECT_EQ(frame.At(100, 2), picture);
            }
        } else if (frame.At(100, 2) == 0 && frame.At(100, 3) == 0 && frame.At(100, 48) == 0x828C96) {
            seen.insert(5);  // scanlines: rows 2 and 3 black, row 48 the picture
        }
        // The battery icon and the first counter digit are drawn over the picture.
        EXPECT_NE(frame.At(38, 225), frame.At(60, 225)) << dumps[i];
        EXPECT_NE(frame.At(243, 225), frame.At(300, 200)) << dumps[i];
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(AllBlack(Dump(dumps.back())));
}

}  // namespace
