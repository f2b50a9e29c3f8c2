// tavi-encode for Jade and Onyx cameras, run as users run it, with tavi-decode
// decoding what it wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture.h"
#include "test-picture.h"
#include "tool-run.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;
using toolrun::Bytes;
using toolrun::Placed;
using toolrun::RunTool;
using toolrun::ToolRun;

// 64 is a multiple of 16, which Jade widths must be. 32 lines make 8 bands of 4 lines per frame.
constexpr int Width = 64;
constexpr int Height = 32;

// A raw YUV 4:2:0 file of the test picture.
void WritePicture(const std::string& path, int width, int height)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(width, height, 2);
    // Planes are written one after another, Y then U then V, so the file is width * height * 3 / 2
    // bytes.
    std::vector<u8> bytes = picture.y;
    bytes.insert(bytes.end(), picture.u.begin(), picture.u.end());
    bytes.insert(bytes.end(), picture.v.begin(), picture.v.end());
    testsupport::WriteFile(path, bytes);
}

struct ToolCase {
    const char* name;
    const char* encode;  // options of tavi-encode
    const char* decode;  // options of tavi-decode besides the image and band length
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class TaviEncodeJadeTest : public ::testing::TestWithParam<ToolCase> {};

// The band length tavi-encode prints is the one tavi-decode needs, and the decode of
// two frames resembles the reference tavi-encode wrote beside them.
TEST_P(TaviEncodeJadeTest, WritesFramesTaviDecodeReadsBack)
{
    const ToolCase& c = GetParam();
    ScratchDir dir;
    const std::string size = std::to_string(Width) + "x" + std::to_string(Height);
    WritePicture(dir / "one.yuv", Width, Height);
    const std::string picture = ReadFile(dir / "one.yuv");
    // Two identical frames, so the output holds two frames' worth of bands.
    testsupport::WriteFile(dir / "in.yuv", Bytes(picture + picture));

    const ToolRun encoded = RunTool(TAVI_ENCODE, dir, std::string(c.encode) + " --size " + size + " --reference " +
                                                      (dir / "ref") + " " + (dir / "in.yuv") + " " + (dir / "out.raw"));
    ASSERT_EQ(encoded.status, 0) << encoded.errors;
    int bandlength = 0;
    // The band length is read from the start of tavi-encode's standard output, which must begin
    // "bandlength N".
    ASSERT_EQ(std::sscanf(encoded.output.c_str(), "bandlength %d", &bandlength), 1) << encoded.output;
    // 2 frames * 32 / 4 bands * bandlength: with a band length of 100, the file is 1600 bytes.
    EXPECT_EQ(ReadFile(dir / "out.raw").size(), std::size_t(2 * Height / 4 * bandlength));

    const ToolRun decoded = RunTool(TAVI_DECODE, dir, std::string(c.decode) + " --image " + size + " --bandlength " +
                                                      std::to_string(bandlength) + " " + (dir / "out.raw") + " " +
                                                      (dir / "out.yuv"));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    const std::vector<u8> reference = Bytes(ReadFile(dir / "ref"));
    const std::vector<u8> output = Bytes(ReadFile(dir / "out.yuv"));
    // The reference must match the decode in size, so it holds both frames in the decoder's output
    // form.
    ASSERT_EQ(output.size(), reference.size());
    EXPECT_GT(tools::Psnr(reference, output), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TaviEncodeJadeTest,
    ::testing::Values(ToolCase{"JadePlanar", "--type 680 --level 4", "--type 680 --mode-byte 4 --flags 1"},
                      // Both tools' default mode byte is the same.
                      ToolCase{"JadeDefaultModeByte", "--type 690", "--type 690 --flags 1"},
                      ToolCase{"OnyxPlanarDc7", "--type 730 --mode-byte 8 --level 2",
                               "--type 730 --mode-byte 8 --flags 1"},
                      ToolCase{"JadeBayer", "--type 675 --mode-byte 2 --level 6 --bayer",
                               "--type 675 --mode-byte 2 --flags 8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture is always 8 lines high; width feeds both the written file and --size.
struct RefusalCase {
    const char* name;
    int width;
    const char* arguments;
    const char* message;  // a part of the one line on standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TaviEncodeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Unlike the file cases, this checks only the status, the message and that nothing was written,
// not the line count.
TEST_P(TaviEncodeRefusalTest, RefusesWithStatus2AndWritesNothing)
{
    const RefusalCase& c = GetParam();
    ScratchDir dir;
    WritePicture(dir / "in.yuv", c.width, 8);
    const ToolRun run = RunTool(TAVI_ENCODE, dir, std::string(c.arguments) + " --size " + std::to_string(c.width) +
                                                  "x8 " + (dir / "in.yuv") + " " + (dir / "out.raw"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaviEncodeRefusalTest,
    ::testing::Values(RefusalCase{"WidthNotAMultipleOf16", 40, "--type 680", "multiple of 16"},
                      RefusalCase{"UnknownType", 64, "--type 700", "unknown camera type 700 (known: 645 646 675"},
                      RefusalCase{"LevelAbove15", 64, "--type 680 --level 16", "--level"},
                      RefusalCase{"OpalLevelAbove7", 352, "--type 645 --level 8", "0 to 7"},
                      RefusalCase{"ModeByteAbove255", 64, "--type 720 --mode-byte 256", "--mode-byte"},
                      RefusalCase{"OpalBayer", 352, "--type 646 --bayer", "Bayer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The earlier OUT is written by the test itself; prepare adds only "in", or nothing.
struct FileCase {
    const char* name;
    void (*prepare)(const ScratchDir& dir);  // makes "in" in the folder
    const char* arguments;                   // before IN and OUT; "@" stands for the folder
    int status;
    const char* message;  // a part of the one line on standard error
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

void RawPicture(const ScratchDir& dir) { WritePicture(dir / "in", 64, 8); }
void Folder(const ScratchDir& dir) { std::filesystem::create_directory(dir / "in"); }
void Nothing(const ScratchDir&) {}
// The header promises 64 * 8 * 3 = 1536 bytes of pixels, but only 100 follow.
void CutPpm(const ScratchDir& dir) { testsupport::WriteFile(dir / "in", Bytes("P6\n64 8\n255\n" + std::string(100, 'x'))); }
// Both sizes are beyond what an int holds.
void HugePpm(const ScratchDir& dir) { testsupport::WriteFile(dir / "in", Bytes("P6 99999999999 99999999999 255\n")); }

class TaviEncodeFileTest : public ::testing::TestWithParam<FileCase> {};

// Whatever fails, the tool says why on one line and leaves the earlier OUT alone, with
// nothing else beside it.
TEST_P(TaviEncodeFileTest, SaysWhyAndLeavesTheEarlierOutput)
{
    const FileCase& c = GetParam();
    ScratchDir dir;
    c.prepare(dir);
    testsupport::WriteFile(dir / "out", Bytes("earlier output"));
    // Counted after "in" and "out" exist, so exactly two new entries may appear: the stdout and
    // stderr files of RunTool.
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    const ToolRun run = RunTool(TAVI_ENCODE, dir, "--type 680 " + Placed(c.arguments, dir) + " " + (dir / "in") +
                                                      " " + (dir / "out"));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    // rfind from position 0 returns 0 only when the message starts with "tavi-encode: ".
    EXPECT_EQ(run.errors.rfind("tavi-encode: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(dir / "out"), "earlier output");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before + 2) << "stdout, stderr";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaviEncodeFileTest,
    ::testing::Values(
        FileCase{"HugeSize", RawPicture, "--size 2147483647x2147483647", 2, "bad value"},
        FileCase{"SizeProductPastTheIntegerLimit", RawPicture, "--size 65536x65536", 2, "bad value"},
        FileCase{"FolderAsInput", Folder, "--size 64x8", 1, "Is a directory"},
        FileCase{"MissingInput", Nothing, "--size 64x8", 1, "No such file or directory"},
        FileCase{"CutShortPpm", CutPpm, "", 1, "not a binary PPM"},
        FileCase{"PpmOfAbsurdSize", HugePpm, "", 1, "not a binary PPM"},
        FileCase{"ReferenceInAMissingFolder", RawPicture, "--size 64x8 --reference @/none/ref", 1,
                 "none/ref: No such file or directory"},
        FileCase{"ReferenceOnAFolder", RawPicture, "--size 64x8 --reference @", 1, "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot grow fails the write with the system's reason and leaves nothing.
TEST(TaviEncodeTest, WriteErrorKeepsTheEarlierOutput)
{
    ScratchDir dir;
    // 1024 * 256 * 3 / 2 = 393216 bytes of input, far past what ulimit -f 1 lets a file grow to.
    WritePicture(dir / "in", 1024, 256);
    testsupport::WriteFile(dir / "out", Bytes("earlier output"));
    const ToolRun run = RunTool("trap '' XFSZ; ulimit -f 1; " TAVI_ENCODE, dir,
                                "--type 680 --size 1024x256 " + (dir / "in") + " " + (dir / "out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write " + (dir / "out") + ": File too large"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(dir / "out"), "earlier output");
    // Four entries means no temporary output is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << "in, out, stdout, stderr";
}

}  // namespace

namespace {

struct ExistingOutputCase {
    const char* name;
    const char* tool;
    const char* arguments;  // before OUT; "@" stands for the folder
    mode_t mode;            // of the OUT that is there before
    // true expects status 0 and new contents; false expects status 1 with "Permission denied" and
    // the old contents.
    bool replaced;          // otherwise refused
};

void PrintTo(const ExistingOutputCase& c, std::ostream* os) { *os << c.name; }

class ExistingOutputTest : public ::testing::TestWithParam<ExistingOutputCase> {};

// An output is replaced only when it could be written as it is, and keeps its mode;
// a read-only one is refused and left as it was, with nothing beside it.
TEST_P(ExistingOutputTest, ReplacedOnlyWhenWritableAndKeepsItsMode)
{
    const ExistingOutputCase& c = GetParam();
    ScratchDir dir;
    WritePicture(dir / "in", 64, 8);
    testsupport::WriteFile(dir / "out", Bytes("earlier output"));
    ASSERT_EQ(chmod((dir / "out").c_str(), c.mode), 0);
    const ToolRun run = RunTool(c.tool, dir, Placed(c.arguments, dir) + " " + (dir / "out"));
    // std::filesystem::perms values are the same bits as mode_t, so the cast compares directly
    // with values such as 0751.
    const auto mode = mode_t(std::filesystem::status(dir / "out").permissions());
    // Checked in both branches: a replaced OUT must get back the same mode, including execute
    // bits.
    EXPECT_EQ(mode, c.mode);
    if (c.replaced) {
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(ReadFile(dir / "out"), "earlier output");
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("cannot write " + (dir / "out") + ": Permission denied"), std::string::npos)
            << run.errors;
        EXPECT_EQ(ReadFile(dir / "out"), "earlier output");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << "in, out, stdout, stderr";
    }
}

constexpr char Encode[] = "--type 680 --size 64x8 @/in";
// Decoding one frame from /dev/zero, so the "in" written by the test is not used for these cases.
constexpr char Decode[] = "--type 645 --image 352x8 --bandlength 704 --frames 1 /dev/zero";

INSTANTIATE_TEST_SUITE_P(
    Modes, ExistingOutputTest,
    ::testing::Values(ExistingOutputCase{"EncodeReadOnly", TAVI_ENCODE, Encode, 0444, false},
                      ExistingOutputCase{"EncodeOwnerReadOnly", TAVI_ENCODE, Encode, 0400, false},
                      ExistingOutputCase{"EncodeOwnerOnly", TAVI_ENCODE, Encode, 0600, true},
                      ExistingOutputCase{"EncodeExecutable", TAVI_ENCODE, Encode, 0751, true},
                      ExistingOutputCase{"DecodeReadOnly", TAVI_DECODE, Decode, 0444, false},
                      ExistingOutputCase{"DecodeGroupWritable", TAVI_DECODE, Decode, 0660, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
