// Taking pictures with photoorvel as a process in the virtual handheld: the
// files, the counter, the LED line and the indicators.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "photo_run.h"

namespace {

using PictureEndToEndTest = PhotoRun;

struct LedChange {
    long long time;
    bool high;
};

std::vector<LedChange> LedChanges(const std::string& logPath)
{
    std::vector<LedChange> changes;
    std::istringstream lines(testsupport::ReadFile(logPath));
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        const std::string event = line.substr(space + 1);
        if (event == "mem led low" || event == "mem led high")
            changes.push_back({std::stoll(line.substr(0, space)), event == "mem led high"});
    }
    return changes;
}

// True when the sprite of the sheet at (sx, sy) shows at (x, y) of the screen,
// its magenta pixels letting the screen through.
bool SheetSpriteAt(const testsupport::Bmp& screen, const testsupport::Bmp& sheet, int sx, int sy, int w, int h, int x,
                   int y)
{
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            const std::uint32_t sprite = sheet.At(sx + dx, sy + dy);
            if (sprite != 0x00FF00FF && screen.At(x + dx, y + dy) != sprite)
                return false;
        }
    }
    return true;
}

TEST_F(PictureEndToEndTest, PicturesUnderSeveralEffectsAreNumberedAndSavedAsShown)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    MakeFolder("screendump");
    UseUniformCamera(130, 140, 150);
    const testsupport::ProgramRun run = Run(
        "frame 2 press 10\n"   // normal
        "frame 4 press 12\n"   // sepia
        "frame 5 press 11\n"
        "frame 7 press 12\n"   // scanlines
        "frame 8 press 10\n"
        "frame 10 press 8\n",
        {"ORVEL_SIM_BATTERY=800", "ORVEL_SIM_CARD=5x307200"});
    ASSERT_EQ(run.status, 0) << run.output;

    for (const char* line : {"PHOTOORVEL: Written to ./capture/orvel-000001.bmp!\n",
                             "PHOTOORVEL: Written to ./capture/orvel-000002.bmp!\n",
                             "PHOTOORVEL: Written to ./capture/orvel-000003.bmp!\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line;
    EXPECT_EQ(testsupport::ReadFile(dir_ / "photoorvel.dat"), std::string("\x04\x00", 2));

    // Each picture is the converted frame alone: no marks, no indicators.
    const auto picture = [&](int n) { return testsupport::LoadBmp(dir_ / ("capture/orvel-00000" + std::to_string(n) + ".bmp")); };
    const testsupport::Bmp normal = picture(1), sepia = picture(2), scanlines = picture(3);
    ASSERT_EQ(normal.width, 320);
    EXPECT_TRUE(std::all_of(normal.pixels.begin(), normal.pixels.end(), [](auto p) { return p == 0x828C96; }));
    ASSERT_EQ(sepia.width, 320);
    EXPECT_TRUE(std::all_of(sepia.pixels.begin(), sepia.pixels.end(), [](auto p) { return p == 0x988F23; }));
    ASSERT_EQ(scanlines.width, 320);
    for (int y = 0; y < 240; ++y)
        EXPECT_EQ(scanlines.At(10, y), y % 4 < 2 ? 0x828C96u : 0u) << y;

    // The LED line goes low for each save and high again 2.4 s later. The virtual handheld
    // sees the latch by polling it, so on a busy machine it may see the low edge a little late.
    constexpr int PollingSlack = 50;
    const std::vector<LedChange> led = LedChanges(dir_ / "sim.log");
    ASSERT_EQ(led.size(), 6u);
    for (std::size_t i = 0; i < led.size(); i += 2) {
        EXPECT_FALSE(led[i].high);
        EXPECT_TRUE(led[i + 1].high);
        EXPECT_GE(led[i + 1].time - led[i].time, 2400 - PollingSlack);
    }

    // The viewfinder shows the battery's level 2 and the card's 5 free pictures.
    const testsupport::Bmp sheet = testsupport::LoadBmp(std::string(ORVEL_DATA_DIR) + "/osd.bmp");
    ASSERT_GE(sheet.width, 149);
    const std::vector<std::string> dumps = DumpNames();
    ASSERT_GE(dumps.size(), 2u);
    const testsupport::Bmp live = Dump(dumps[0]);
    EXPECT_TRUE(SheetSpriteAt(live, sheet, 77 + 18 * 2, 0, 18, 11, 30, 220));
    EXPECT_TRUE(SheetSpriteAt(live, sheet, 7 * 5, 0, 7, 11, 240, 220));
}

TEST_F(PictureEndToEndTest, LowLineIsLeftAloneAtTheStartAndDrivenHighAfter)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    UseUniformCamera(130, 140, 150);
    const testsupport::ProgramRun run = Run("frame 2 press 10\nframe 3 press 8\n", {"ORVEL_SIM_LED=low"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<LedChange> led = LedChanges(dir_ / "sim.log");
    ASSERT_EQ(led.size(), 1u);
    EXPECT_TRUE(led[0].high);
}

TEST_F(PictureEndToEndTest, WithoutCaptureFolderNothingClaimsSuccessAndTheNumberStays)
{
    ProvideData({"osd.bmp"});
    UseUniformCamera(130, 140, 150);
    const testsupport::ProgramRun run = Run("frame 2 press 10\nframe 3 press 8\n", {"ORVEL_SIM_CARD=none"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Written to"), std::string::npos);
    EXPECT_NE(run.output.find("PHOTOORVEL: Could not write ./capture/orvel-000001.bmp: No such file or directory\n"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "photoorvel.dat"));
}

}  // namespace
