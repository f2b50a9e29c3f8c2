// Picture taking: the counter file, the picture files and their failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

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
    std::string error;
    EXPECT_TRUE(WritePictureCounter(static_cast<std::uint16_t>(number + 1), error)) << error;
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
        FileFailure failure;
        ASSERT_TRUE(SavePictureFile(screen, PictureFileName(static_cast<std::uint16_t>(effect)), failure))
            << failure.reason;
        EXPECT_EQ(testsupport::LoadBmp(PictureFileName(static_cast<std::uint16_t>(effect))).pixels, expected) << effect;
    }
}

// What a test puts in a picture's or the counter's place.
enum class Kind { File, Folder, Pipe, BrokenLink };

void Make(Kind kind, const std::string& path)
{
    switch (kind) {
    case Kind::File: testsupport::WriteFile(path, {'o', 'l', 'd'}); break;
    case Kind::Folder: std::filesystem::create_directory(path); break;
    case Kind::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Kind::BrokenLink: std::filesystem::create_symlink("missing/nowhere", path); break;
    }
}

bool StillThere(Kind kind, const std::string& path)
{
    const auto status = std::filesystem::symlink_status(path);
    switch (kind) {
    case Kind::File: return testsupport::ReadFile(path) == "old";
    case Kind::Folder: return std::filesystem::is_directory(status);
    case Kind::Pipe: return std::filesystem::is_fifo(status);
    case Kind::BrokenLink: return std::filesystem::is_symlink(status);
    }
    return false;
}

bool NoPartialFiles()
{
    for (const auto& entry : std::filesystem::directory_iterator("capture")) {
        if (entry.path().extension() == ".part" && !entry.is_directory())
            return false;
    }
    return true;
}

struct Occupant {
    Kind kind;
    const char* name;  // in capture/
};

struct NextPictureCase {
    const char* title;
    Bytes counter;
    std::vector<Occupant> occupants;
    const char* written;
    Bytes counterAfter;
};

void PrintTo(const NextPictureCase& c, std::ostream* out)
{
    *out << c.title;
}

class NextPictureTest : public PictureTest, public ::testing::WithParamInterface<NextPictureCase> {};

TEST_P(NextPictureTest, NeverReplacesAnythingAndTheCounterFollows)
{
    const NextPictureCase c = GetParam();
    testsupport::WriteFile("photoorvel.dat", c.counter);
    for (const Occupant& o : c.occupants)
        Make(o.kind, std::string("capture/") + o.name);

    const std::string printed = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(printed, "PHOTOORVEL: Written to " + std::string(c.written) + "!\n");
    EXPECT_EQ(testsupport::LoadBmp(c.written).width, 320);
    EXPECT_EQ(ReadBytes("photoorvel.dat"), c.counterAfter);
    // Everything stays but the file an interrupted save left.
    for (const Occupant& o : c.occupants) {
        const bool leftover = o.kind == Kind::File && std::string(o.name).ends_with(".part");
        EXPECT_EQ(StillThere(o.kind, std::string("capture/") + o.name), !leftover) << o.name;
    }
    EXPECT_TRUE(NoPartialFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Card, NextPictureTest,
    ::testing::Values(
        NextPictureCase{"TakenNumberIsPassedOver", {0x01, 0x00}, {{Kind::File, "orvel-000001.bmp"}},
                        "./capture/orvel-000002.bmp", {0x03, 0x00}},
        NextPictureCase{"RunOfTakenNumbers", {0x05, 0x00},
                        {{Kind::File, "orvel-000005.bmp"}, {Kind::File, "orvel-000006.bmp"}, {Kind::File, "orvel-000007.bmp"}},
                        "./capture/orvel-000008.bmp", {0x09, 0x00}},
        NextPictureCase{"WrapsPastTheLastNumber", {0xFF, 0xFF}, {{Kind::File, "orvel-065535.bmp"}},
                        "./capture/orvel-000000.bmp", {0x01, 0x00}},
        // What an interrupted save left is cleared by the next save of that number.
        NextPictureCase{"LeftoverOfAnInterruptedSaveIsCleared", {0x01, 0x00}, {{Kind::File, "orvel-000001.bmp.part"}},
                        "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"FolderNamedLikeThePartialFileIsPassedOver", {0x01, 0x00},
                        {{Kind::Folder, "orvel-000001.bmp.part"}}, "./capture/orvel-000002.bmp", {0x03, 0x00}},
        NextPictureCase{"PipeInPlaceOfAPicture", {0x01, 0x00}, {{Kind::Pipe, "orvel-000001.bmp"}},
                        "./capture/orvel-000002.bmp", {0x03, 0x00}},
        NextPictureCase{"BrokenLinkInPlaceOfAPicture", {0x01, 0x00}, {{Kind::BrokenLink, "orvel-000001.bmp"}},
                        "./capture/orvel-000002.bmp", {0x03, 0x00}}),
    [](const auto& info) { return std::string(info.param.title); });

struct CounterFailureCase {
    const char* title;
    Kind kind;
    const char* reason;
};

void PrintTo(const CounterFailureCase& c, std::ostream* out)
{
    *out << c.title;
}

class CounterFailureTest : public PictureTest, public ::testing::WithParamInterface<CounterFailureCase> {};

TEST_P(CounterFailureTest, IsReportedAndLaterPicturesStillGetNewNumbers)
{
    const CounterFailureCase c = GetParam();
    Make(c.kind, "photoorvel.dat");
    const std::string failure = "PHOTOORVEL: Could not write ./photoorvel.dat: " + std::string(c.reason) + "\n";

    const std::string first = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(first, "PHOTOORVEL: Written to ./capture/orvel-000001.bmp!\n" + failure);
    const std::string second = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(second, "PHOTOORVEL: Written to ./capture/orvel-000002.bmp!\n" + failure);
    EXPECT_TRUE(StillThere(c.kind, "photoorvel.dat"));
}

INSTANTIATE_TEST_SUITE_P(Card, CounterFailureTest,
                         ::testing::Values(CounterFailureCase{"Folder", Kind::Folder, "Is a directory"},
                                           CounterFailureCase{"Pipe", Kind::Pipe, "not a regular file"},
                                           CounterFailureCase{"BrokenLink", Kind::BrokenLink, "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(PictureTest, CardFailingAtTheFlushLeavesNothingAndKeepsTheNumber)
{
    testsupport::WriteFile("photoorvel.dat", {0x04, 0x00});
    setenv("ORVEL_SIM_FSYNC", "fail", 1);
    const std::string failed = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    unsetenv("ORVEL_SIM_FSYNC");
    EXPECT_EQ(failed, "PHOTOORVEL: Could not write ./capture/orvel-000004.bmp: Input/output error\n");
    EXPECT_TRUE(std::filesystem::is_empty("capture"));
    EXPECT_EQ(ReadBytes("photoorvel.dat"), (Bytes{0x04, 0x00}));

    const std::string saved = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(saved, "PHOTOORVEL: Written to ./capture/orvel-000004.bmp!\n");
}

class PermissionTest : public PictureTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(PermissionTest, PictureAndCounterGetWhatTheUmaskAllows)
{
    const mode_t previous = umask(GetParam());
    testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    umask(previous);
    const auto permissions = [](const char* path) {
        return static_cast<mode_t>(std::filesystem::status(path).permissions());
    };
    EXPECT_EQ(permissions("capture/orvel-000001.bmp"), 0666 & ~GetParam());
    EXPECT_EQ(permissions("photoorvel.dat"), 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umask, PermissionTest, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{077}),
                         [](const auto& info) { return "Umask0" + std::to_string(info.param >> 3 & 7) + std::to_string(info.param & 7); });

struct SaveFailureCase {
    const char* title;
    void (*prepare)();
    const char* file;
    const char* reason;
};

void PrintTo(const SaveFailureCase& c, std::ostream* out)
{
    *out << c.title;
}

class SaveFailureTest : public PictureTest, public ::testing::WithParamInterface<SaveFailureCase> {};

// A missing folder is the picture's problem; a folder in the partial file's
// place is named as it is, not under the picture's name.
TEST_P(SaveFailureTest, NamesTheFileThatFailedAndWhy)
{
    GetParam().prepare();
    FileFailure failure;
    EXPECT_FALSE(SavePictureFile(screen, PictureFileName(3), failure));
    EXPECT_EQ(failure.file, GetParam().file);
    EXPECT_EQ(failure.reason, GetParam().reason);
}

TEST_F(PictureTest, CaptureThatIsNoFolderIsReportedWithItsReason)
{
    std::filesystem::remove("capture");
    testsupport::WriteFile("capture", {'x'});
    const std::string printed = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(printed, "PHOTOORVEL: Could not write ./capture/orvel-000001.bmp: Not a directory\n");
}

INSTANTIATE_TEST_SUITE_P(
    Card, SaveFailureTest,
    ::testing::Values(SaveFailureCase{"MissingCaptureFolder", [] { std::filesystem::remove("capture"); },
                                      "./capture/orvel-000003.bmp", "No such file or directory"},
                      SaveFailureCase{"FolderInThePartialFilesPlace",
                                      [] { std::filesystem::create_directory("capture/orvel-000003.bmp.part"); },
                                      "./capture/orvel-000003.bmp.part", "Is a directory"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
