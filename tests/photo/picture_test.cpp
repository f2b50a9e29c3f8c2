// Picture taking: the counter file, the picture files and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bmp.h"
#include "capture.h"
#include "effects.h"
#include "modes.h"
#include "picture_files.h"
#include "regular_file.h"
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

// Descriptors through which a test holds partial files locked, as saves in progress do.
std::vector<int>& HeldLocks()
{
    static std::vector<int> held;
    return held;
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir_ / "capture");
        setenv("ORVEL_SIM_FPS", "0", 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
    }
    void TearDown() override
    {
        for (const int fd : HeldLocks())
            close(fd);
        HeldLocks().clear();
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
        ASSERT_EQ(SavePictureFile(screen, static_cast<std::uint16_t>(effect), failure),
                  std::optional<std::uint16_t>(effect))
            << failure.reason;
        EXPECT_EQ(testsupport::LoadBmp(PictureFileName(static_cast<std::uint16_t>(effect))).pixels, expected) << effect;
    }
}

// What a test puts in a picture's or the counter's place.
enum class Kind { File, Folder, Pipe, BrokenLink, SymlinkToPicture, HardLinkToPicture, SaveInProgress };

// The picture a linked counter would be written into.
constexpr char kLinkedPicture[] = "capture/orvel-000900.bmp";

void Make(Kind kind, const std::string& path)
{
    switch (kind) {
    case Kind::File: testsupport::WriteFile(path, {'o', 'l', 'd'}); break;
    case Kind::Folder: std::filesystem::create_directory(path); break;
    case Kind::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Kind::BrokenLink: std::filesystem::create_symlink("missing/nowhere", path); break;
    case Kind::SymlinkToPicture:
        testsupport::WriteFile(kLinkedPicture, {'o', 'l', 'd'});
        std::filesystem::create_symlink(kLinkedPicture, path);
        break;
    case Kind::HardLinkToPicture:
        testsupport::WriteFile(kLinkedPicture, {'o', 'l', 'd'});
        std::filesystem::create_hard_link(kLinkedPicture, path);
        break;
    case Kind::SaveInProgress: {
        // A partial file that its save, still running, holds locked.
        testsupport::WriteFile(path, {'o', 'l', 'd'});
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        HeldLocks().push_back(fd);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        break;
    }
    }
}

bool StillThere(Kind kind, const std::string& path)
{
    const auto status = std::filesystem::symlink_status(path);
    switch (kind) {
    case Kind::File:
    case Kind::SaveInProgress: return testsupport::ReadFile(path) == "old";
    case Kind::Folder: return std::filesystem::is_directory(status);
    case Kind::Pipe: return std::filesystem::is_fifo(status);
    case Kind::BrokenLink: return std::filesystem::is_symlink(status);
    case Kind::SymlinkToPicture: return std::filesystem::is_symlink(status) && testsupport::ReadFile(kLinkedPicture) == "old";
    case Kind::HardLinkToPicture: return testsupport::ReadFile(path) == "old" && testsupport::ReadFile(kLinkedPicture) == "old";
    }
    return false;
}

// The partial files in capture/ other than `kept`.
std::vector<std::string> PartialFiles(const std::vector<std::string>& kept = {})
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("capture")) {
        const std::string name = entry.path().filename();
        if (entry.path().extension() == ".part" && !entry.is_directory() &&
            std::find(kept.begin(), kept.end(), name) == kept.end())
            found.push_back(name);
    }
    return found;
}

struct Occupant {
    Kind kind;
    const char* name;  // in capture/
    bool cleared = false;  // what an interrupted save left, which the next save removes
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
    // Everything stays but the files interrupted saves left.
    std::vector<std::string> kept;
    for (const Occupant& o : c.occupants) {
        EXPECT_EQ(StillThere(o.kind, std::string("capture/") + o.name), !o.cleared) << o.name;
        if (!o.cleared)
            kept.push_back(o.name);
    }
    EXPECT_EQ(PartialFiles(kept), std::vector<std::string>{});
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
        // What an interrupted save left is cleared by the next save, whatever its number
        // and whatever program id its name carries (ids repeat after a reboot); the file
        // of a save still in progress, which that save holds locked, is left to it.
        NextPictureCase{"LeftoverOfAnEarlierVersionIsCleared", {0x01, 0x00},
                        {{Kind::File, "orvel-000001.bmp.part", true}}, "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"LeftoverOfAProgramThatEndedIsCleared", {0x01, 0x00},
                        {{Kind::File, "orvel-000007.bmp.2147483647.part", true}}, "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"LeftoverWhoseProgramIdIsInUseAgainIsCleared", {0x01, 0x00},
                        {{Kind::File, "orvel-000007.bmp.1.part", true}}, "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"SaveInProgressIsLeftAlone", {0x01, 0x00}, {{Kind::SaveInProgress, "orvel-000001.bmp.1.part"}},
                        "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"FolderNamedLikeAPartialFileIsLeftAlone", {0x01, 0x00},
                        {{Kind::Folder, "orvel-000001.bmp.2147483647.part"}}, "./capture/orvel-000001.bmp", {0x02, 0x00}},
        NextPictureCase{"PipeInPlaceOfAPicture", {0x01, 0x00}, {{Kind::Pipe, "orvel-000001.bmp"}},
                        "./capture/orvel-000002.bmp", {0x03, 0x00}},
        NextPictureCase{"BrokenLinkInPlaceOfAPicture", {0x01, 0x00}, {{Kind::BrokenLink, "orvel-000001.bmp"}},
                        "./capture/orvel-000002.bmp", {0x03, 0x00}}),
    [](const auto& info) { return std::string(info.param.title); });

// A save holds its partial file locked from its creation on: the next save's clearing
// leaves it alone while the save runs, and takes it once the save has gone.
TEST_F(PictureTest, PartialFileIsKeptWhileItsSaveRunsAndClearedAfter)
{
    const std::string partial = PartialPictureName(PictureFileName(9));
    std::string reason;
    const int fd = CreatePartialFile(partial, reason);
    ASSERT_GE(fd, 0) << reason;
    ClearLeftoverPartialFiles();
    EXPECT_TRUE(std::filesystem::exists(partial));
    close(fd);
    ClearLeftoverPartialFiles();
    EXPECT_FALSE(std::filesystem::exists(partial));
}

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
                                           // A link is not followed: the counter is a file of its own.
                                           CounterFailureCase{"BrokenLink", Kind::BrokenLink, "a link, not a file of its own"},
                                           CounterFailureCase{"SymlinkToAPicture", Kind::SymlinkToPicture, "a link, not a file of its own"},
                                           CounterFailureCase{"HardLinkToAPicture", Kind::HardLinkToPicture, "a link, not a file of its own"}),
                         [](const auto& info) { return std::string(info.param.title); });

struct CardFaultCase {
    const char* title;
    const char* setting;  // of the virtual handheld's card
    const char* value;
};

void PrintTo(const CardFaultCase& c, std::ostream* out)
{
    *out << c.title;
}

class CardFaultTest : public PictureTest, public ::testing::WithParamInterface<CardFaultCase> {};

// A card that fails when the picture is flushed, or when its folder is written as the
// picture gets its name: the picture is reported, nothing of it stays, and its number
// goes to the next one.
TEST_P(CardFaultTest, LeavesNothingAndKeepsTheNumber)
{
    testsupport::WriteFile("photoorvel.dat", {0x04, 0x00});
    setenv(GetParam().setting, GetParam().value, 1);
    const std::string failed = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    unsetenv(GetParam().setting);
    EXPECT_EQ(failed, "PHOTOORVEL: Could not write ./capture/orvel-000004.bmp: Input/output error\n");
    EXPECT_TRUE(std::filesystem::is_empty("capture"));
    EXPECT_EQ(ReadBytes("photoorvel.dat"), (Bytes{0x04, 0x00}));

    const std::string saved = testsupport::CaptureStdout([] { SaveNextPicture(screen); });
    EXPECT_EQ(saved, "PHOTOORVEL: Written to ./capture/orvel-000004.bmp!\n");
}

INSTANTIATE_TEST_SUITE_P(Card, CardFaultTest,
                         ::testing::Values(CardFaultCase{"FailingAtTheFlush", "ORVEL_SIM_FSYNC", "fail"},
                                           CardFaultCase{"FailingAtTheRename", "ORVEL_SIM_RENAME", "fail"}),
                         [](const auto& info) { return std::string(info.param.title); });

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
    std::string (*file)();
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
    EXPECT_FALSE(SavePictureFile(screen, 3, failure));
    EXPECT_EQ(failure.file, GetParam().file());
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
                                      [] { return PictureFileName(3); }, "No such file or directory"},
                      SaveFailureCase{"FolderInThePartialFilesPlace",
                                      [] { std::filesystem::create_directory(PartialPictureName(PictureFileName(3))); },
                                      [] { return PartialPictureName(PictureFileName(3)); }, "Is a directory"}),
    [](const auto& info) { return std::string(info.param.title); });

// Fills the screen with one colour.
void Paint(std::uint32_t colour)
{
    auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
    std::fill(pixels, pixels + screen->h * screen->pitch / 4, colour);
}

struct RenameCase {
    const char* title;
    const char* rename;  // ORVEL_SIM_RENAME
};

void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.title;
}

class NameTakenTest : public PictureTest, public ::testing::WithParamInterface<RenameCase> {};

// A picture that takes the name after it was found free (another program saving into
// the folder) is not written over: the picture goes under the next free number, also
// where the kernel has no renameat2 (the handheld's) or the card's file system cannot
// promise not to replace, and the picture is given its name after a look.
TEST_P(NameTakenTest, AfterTheCheckIsNotReplaced)
{
    testsupport::WriteFile("capture/orvel-000003.bmp", {'o', 'l', 'd'});
    testsupport::WriteFile("capture/orvel-000004.bmp", {'o', 'l', 'd'});
    Paint(0x123456);
    setenv("ORVEL_SIM_RENAME", GetParam().rename, 1);
    FileFailure failure;
    const std::optional<std::uint16_t> saved = SavePictureFile(screen, 3, failure);
    unsetenv("ORVEL_SIM_RENAME");
    ASSERT_EQ(saved, std::optional<std::uint16_t>(5)) << failure.file << ": " << failure.reason;
    EXPECT_EQ(testsupport::ReadFile("capture/orvel-000003.bmp"), "old");
    EXPECT_EQ(testsupport::ReadFile("capture/orvel-000004.bmp"), "old");
    EXPECT_EQ(testsupport::LoadBmp("capture/orvel-000005.bmp").At(0, 0), 0x123456u);
    EXPECT_EQ(PartialFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Card, NameTakenTest,
                         ::testing::Values(RenameCase{"Renameat2", "ok"}, RenameCase{"NoNoReplaceFlag", "no-noreplace"},
                                           RenameCase{"NoRenameat2", "no-renameat2"}),
                         [](const auto& info) { return std::string(info.param.title); });

// Two programs taking pictures into one folder at once: every picture either reports
// is the one it names, and none is lost.
TEST_F(PictureTest, TwoProgramsSavingAtOnceLoseNoPicture)
{
    constexpr int kSavers = 2;
    constexpr int kPictures = 30;
    const auto colour = [](int saver, int picture) { return std::uint32_t(saver + 1) << 16 | std::uint32_t(picture); };
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::fflush(stdout);
    pid_t savers[kSavers];
    for (int saver = 0; saver < kSavers; ++saver) {
        savers[saver] = fork();
        ASSERT_GE(savers[saver], 0);
        if (savers[saver] == 0) {
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1);  // both start when the test closes the pipe
            const int out = open(("out-" + std::to_string(saver)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            for (int picture = 0; picture < kPictures; ++picture) {
                Paint(colour(saver, picture));
                SaveNextPicture(screen);
                std::fflush(stdout);
            }
            _exit(0);
        }
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t saver : savers) {
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (int saver = 0; saver < kSavers; ++saver) {
        std::istringstream lines(testsupport::ReadFile("out-" + std::to_string(saver)));
        int picture = 0;
        for (std::string line; std::getline(lines, line); ++picture) {
            const std::string prefix = "PHOTOORVEL: Written to ", suffix = "!";
            ASSERT_TRUE(line.starts_with(prefix) && line.ends_with(suffix)) << line;
            const std::string name = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
            EXPECT_EQ(testsupport::LoadBmp(name).At(0, 0), colour(saver, picture)) << name;
        }
        EXPECT_EQ(picture, kPictures) << saver;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("capture"), std::filesystem::directory_iterator()),
              kSavers * kPictures);
}

struct NotRegularCase {
    const char* title;
    std::string (*make)();  // the path, with something other than a regular file there
    const char* reason;
};

void PrintTo(const NotRegularCase& c, std::ostream* out)
{
    *out << c.title;
}

class OpenIfRegularTest : public PictureTest, public ::testing::WithParamInterface<NotRegularCase> {};

// What stands at a path by the time it is opened, after the look found a regular file
// or nothing there, is refused when it is none, and its descriptor does not stay open.
TEST_P(OpenIfRegularTest, RefusesWhatIsNoRegularFileAndClosesIt)
{
    const std::string path = GetParam().make();
    const int lowestFree = dup(0);
    close(lowestFree);
    std::string reason;
    EXPECT_EQ(OpenIfRegular(path.c_str(), O_RDONLY, 0, reason), -1);
    EXPECT_EQ(reason, GetParam().reason);
    const int stillLowestFree = dup(0);
    close(stillLowestFree);
    EXPECT_EQ(stillLowestFree, lowestFree) << "a descriptor left open";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OpenIfRegularTest,
    ::testing::Values(NotRegularCase{"Folder", [] { Make(Kind::Folder, "entry"); return std::string("entry"); },
                                     "Is a directory"},
                      NotRegularCase{"Pipe", [] { Make(Kind::Pipe, "entry"); return std::string("entry"); },
                                     "not a regular file"},
                      NotRegularCase{"Device", [] { return std::string("/dev/null"); }, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(PictureTest, FailedFrameReadWritesNoPictureAndSaysWhy)
{
    setenv("ORVEL_SIM_CAMERA_FAULTS", "read-error", 1);
    Orvel_Device* camera = nullptr;
    testsupport::CaptureStdout([&] { camera = Orvel_OpenDefault(); });
    unsetenv("ORVEL_SIM_CAMERA_FAULTS");
    ASSERT_NE(camera, nullptr);
    const std::string printed = testsupport::CaptureStdout([&] { TakePicture(camera); });
    Orvel_Close(camera);
    EXPECT_EQ(printed, "PHOTOORVEL: Taking picture!\nPHOTOORVEL: Could not take a picture: Input/output error\n");
    EXPECT_TRUE(std::filesystem::is_empty("capture"));
    EXPECT_FALSE(std::filesystem::exists("photoorvel.dat"));
}

}  // namespace
