// Picture taking: the counter file, the picture files and their failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp.h"
#include "capture.h"
#include "effects.h"
#include "modes.h"
#include "picture_files.h"
#include "screen.h"
#include "sdl_screen.h"
#include "state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path)
{
    const std::string text = testsupport::ReadFile(path);
    return Bytes(text.begin(), text.end());
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir_ / "capture");
        setenv("ORVEL_SIM_FPS", "0", 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
    }

    testsupport::ScratchDir dir_;
    testsupport::ChangeDirectory into_{dir_.path()};
};

struct CounterCase {
    Bytes file;  // empty: no counter file
    std::string picture;
    Bytes after;
};

void PrintTo(const CounterCase& c, std::ostream* out)
{
    *out << "a counter file of " << c.file.size() << " bytes gives " << c.picture;
}

std::string CounterCaseName(const ::testing::TestParamInfo<CounterCase>& info)
{
    static const char* const kNames[] = {"NoFile", "Wraps", "Zero", "TrailingBytesKept", "TooShort"};
    return kNames[info.index];
}

class CounterTest : public PictureTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTest, NumbersThePictureAndAdvances)
{
    const CounterCase c = GetParam();
    if (!c.file.empty())
        testsupport::WriteFile("photoorvel.dat", c.file);
    const std::uint16_t number = ReadPictureCounter();
    EXPECT_EQ(PictureFileName(number), c.picture);
    WritePictureCounter(static_cast<std::uint16_t>(number + 1));
    EXPECT_EQ(ReadBytes("photoorvel.dat"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CounterTest,
    ::testing::Values(CounterCase{{}, "./capture/orvel-000001.bmp", {0x02, 0x00}},
                      CounterCase{{0xFF, 0xFF}, "./capture/orvel-065535.bmp", {0x00, 0x00}},
                      CounterCase{{0x00, 0x00}, "./capture/orvel-000000.bmp", {0x01, 0x00}},
                      // Bytes after the counter are kept.
                      CounterCase{{0x2A, 0x00, 0x77, 0x88, 0x99}, "./capture/orvel-000042.bmp", {0x2B, 0x00, 0x77, 0x88, 0x99}},
                      // A file too short to hold a counter counts as no counter.
                      CounterCase{{0x05}, "./capture/orvel-000001.bmp", {0x02, 0x00}}),
    CounterCaseName);

TEST_F(PictureTest, CounterIsReadWithStandardInputClosed)
{
    // Descriptor 0 is a valid descriptor: with standard input closed, the
    // counter file opens as 0 and must still be read.
    testsupport::WriteFile("photoorvel.dat", {0x10, 0x00});
    const int saved = dup(0);
    close(0);
    const std::uint16_t number = ReadPictureCounter();
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(number, 16);
}

TEST_F(PictureTest, SavedPictureIsTheConvertedFrameWithoutOverlays)
{
    Orvel_Device* camera = nullptr;
    testsupport::CaptureStdout([&] { camera = Orvel_OpenDefault(); });
    ASSERT_NE(camera, nullptr);
    testsupport::WriteFile("photoorvel.dat", {0x07, 0x00});
    effect = EFFECT_SEPIA;
    const std::string printed = testsupport::CaptureStdout([&] { TakePicture(camera); });

    // The frame the picture was made from is still in the buffer.
    std::vector<std::uint32_t> expected(320 * 240);
    ConvertFrame(camera->buffer, expected.data(), EFFECT_SEPIA);
    Orvel_Close(camera);

    EXPECT_EQ(printed.rfind("PHOTOORVEL: Taking picture!\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("PHOTOORVEL: Written to ./capture/orvel-000007.bmp!\n"), std::string::npos) << printed;
    EXPECT_EQ(ReadBytes("photoorvel.dat"), (Bytes{0x08, 0x00}));
    const testsupport::Bmp bmp = testsupport::LoadBmp("capture/orvel-000007.bmp");
    ASSERT_EQ(bmp.width, 320);
    ASSERT_EQ(bmp.height, 240);
    EXPECT_EQ(bmp.pixels, expected);
    EXPECT_FALSE(std::filesystem::exists("capture/orvel-000007.bmp.part"));
}

// Every effect's screen is saved exactly as converted (TakePicture above runs
// the whole sequence once; the file it writes is this one).
TEST_F(PictureTest, PictureFileHoldsTheScreenExactlyUnderEveryEffect)
{
    std::vector<std::uint8_t> frame(230400);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 13 + i / 960);
    for (int effect = 0; effect < kEffectCount; ++effect) {
        std::vector<std::uint32_t> expected(320 * 240);
        ConvertFrame(frame.data(), expected.data(), effect);
        ConvertFrame(frame.data(), static_cast<std::uint32_t*>(screen->pixels), effect, screen->pitch);
        std::string error;
        ASSERT_TRUE(SavePictureFile(screen, PictureFileName(static_cast<std::uint16_t>(effect)), error)) << error;
        EXPECT_EQ(testsupport::LoadBmp(PictureFileName(static_cast<std::uint16_t>(effect))).pixels, expected) << effect;
    }
}

TEST_F(PictureTest, FailedSaveIsReportedAndKeepsTheNumberAndTheOldPicture)
{
    testsupport::WriteFile("photoorvel.dat", {0x01, 0x00});
    testsupport::WriteFile("capture/orvel-000001.bmp", {'o', 'l', 'd'});
    // The picture cannot be written beside its final name.
    std::filesystem::create_directory("capture/orvel-000001.bmp.part");

    Orvel_Device* camera = nullptr;
    testsupport::CaptureStdout([&] { camera = Orvel_OpenDefault(); });
    ASSERT_NE(camera, nullptr);
    const std::string printed = testsupport::CaptureStdout([&] { TakePicture(camera); });
    Orvel_Close(camera);

    EXPECT_EQ(printed.find("Written to"), std::string::npos) << printed;
    EXPECT_NE(printed.find("PHOTOORVEL: Could not write ./capture/orvel-000001.bmp: Is a directory\n"), std::string::npos)
        << printed;
    EXPECT_EQ(ReadBytes("photoorvel.dat"), (Bytes{0x01, 0x00}));
    EXPECT_EQ(testsupport::ReadFile("capture/orvel-000001.bmp"), "old");
}

TEST_F(PictureTest, MissingCaptureFolderIsReported)
{
    std::filesystem::remove("capture");
    std::string error;
    EXPECT_FALSE(SavePictureFile(screen, PictureFileName(3), error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
