// tavi-decode run as users run it: exit status, messages and what lands in OUTPUT.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "capture.h"
#include "opal-encoder.h"
#include "tavi-jade.h"
#include "test-picture.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;

// Exit status of a tool run and everything it wrote to standard error. A tool ended by a signal
// gets a status of -1, so it never matches an expected status.
struct ToolRun {
    int status;
    std::string errors;
};

// The command goes through std::system and so through a shell. That lets arguments carry
// redirections (the --print-rom test sends standard output to a file this way) and lets tool carry
// a prefix such as "trap ''; ulimit". Standard error is kept in the file "stderr" in the folder,
// so every later count of the folder's entries includes that file.
ToolRun RunTool(const char* tool, const ScratchDir& dir, const std::string& arguments)
{
    // The redirection comes after the arguments, so it applies to the tool itself even when the
    // arguments contain redirections of their own.
    const std::string command = std::string(tool) + " " + arguments + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, ReadFile(dir / "stderr")};
}

ToolRun RunDecode(const ScratchDir& dir, const std::string& arguments) { return RunTool(TAVI_DECODE, dir, arguments); }
ToolRun RunEncode(const ScratchDir& dir, const std::string& arguments) { return RunTool(TAVI_ENCODE, dir, arguments); }

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// Counts '\n' only: "one line" means exactly one newline, and a last line without one is not
// counted.
int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// A refusal case for tavi-decode: the input is inputBytes zero bytes, and the tool is expected to
// refuse it.
struct FailureCase {
    const char* name;
    // With 0 the file is not written, but its path is still passed, so the tool meets a missing
    // file.
    std::size_t inputBytes;  // 0: no input file
    const char* arguments;   // before INPUT and OUTPUT
    int status;
    const char* message;     // a part of the one line on standard error
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class TaviDecodeFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TaviDecodeFailureTest, SaysWhyOnOneLineAndWritesNothing)
{
    const FailureCase& c = GetParam();
    ScratchDir dir;
    // Zero-filled input of the asked size; the refusals come from the options, not from the
    // content.
    if (c.inputBytes)
        testsupport::WriteFile(dir / "in.raw", std::vector<std::uint8_t>(c.inputBytes));
    const ToolRun run = RunDecode(dir, std::string(c.arguments) + " " + (dir / "in.raw") + " " + (dir / "out.yuv"));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(LineCount(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // A refused run must not create OUTPUT at all, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

// The limits used are INT_MAX (2147483647) and INT64_MAX (9223372036854775807). For example, an
// offset of 2147483647 plus a 352-sample line would overflow an int if added directly.
const FailureCase failureCases[] = {
    {"TallOpalPicture", 72 * 704, "--type 645 --image 352x292 --bandlength 704", 2, "at most 288 lines"},
    {"UnreadableInput", 0, "--type 645 --image 352x288 --bandlength 704", 1, "No such file or directory"},
    // Sums and products near the integer limits must not wrap into something served.
    {"OffsetNearTheLimitAcross", 704, "--type 645 --image 352x4 --offset 2147483647,0 --bandlength 704", 2,
     "no room for a 352-sample"},
    {"OffsetNearTheLimitDown", 704, "--type 646 --image 352x4 --offset 0,2147483646 --bandlength 704", 2,
     "does not fit"},
    {"HugeBandlength", 704, "--type 645 --image 352x288 --bandlength 2147483647", 2, "bytes is more than"},
    {"HugeFrameCount", 704, "--type 645 --image 352x4 --bandlength 704 --frames 9223372036854775807", 2,
     "too many frames"},
    {"NoWholeFrame", 704, "--type 646 --image 352x8 --bandlength 704", 2, "no whole frame"},
    {"NoFramesAsked", 704, "--type 646 --image 352x4 --bandlength 704 --frames 0", 2, "bad value \"0\" for --frames"},
    {"JadeWidthNotAMultipleOf16", 60 * 1000, "--type 680 --image 328x240 --view 352x240 --bandlength 1000", 2,
     "positive multiple of 16, not 328"},
    {"TypeTheModuleDoesNotServe", 1000, "--type 700 --image 16x4 --bandlength 1000", 2,
     "unknown camera type 700 (known: 645 646 675 680 690 720 730 740 750)"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, TaviDecodeFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One expected word of a --print-rom listing: family names the table, lines is the whole listing's
// length, and word is the six octal digits at line.
struct RomCase {
    const char* family;
    int lines;
    int line;           // a line of the listing, from 0
    const char* word;   // what it holds
};

void PrintTo(const RomCase& c, std::ostream* os) { *os << c.family << " line " << c.line; }

class TaviDecodePrintRomTest : public ::testing::TestWithParam<RomCase> {};

// Words in index order ([compression index][pass][level][block type]), six octal digits.
TEST_P(TaviDecodePrintRomTest, ListsEveryWordInIndexOrder)
{
    const RomCase& c = GetParam();
    ScratchDir dir;
    const ToolRun run = RunDecode(dir, std::string("--print-rom ") + c.family + " >" + (dir / "rom.txt"));
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = ReadFile(dir / "rom.txt");
    // Each line is six digits and a newline, so 4096 lines of Jade make 7 * 4096 = 28672 bytes.
    ASSERT_EQ(listing.size(), std::size_t(7 * c.lines));
    EXPECT_EQ(listing.substr(std::size_t(7 * c.line), 7), std::string(c.word) + "\n");
}

// Indices follow [compression index][pass][level][block type] with 2 passes, 16 levels and 8 block
// types. Jade's 16 compression indices give 16*2*16*8 = 4096 lines and Onyx's 8 give 2048. Index
// 15, pass 0, level 14, type 7 is ((15*2+0)*16+14)*8+7 = 3959.
INSTANTIATE_TEST_SUITE_P(Families, TaviDecodePrintRomTest,
                         ::testing::Values(RomCase{"jade", 4096, 7, "000001"},
                                           RomCase{"jade", 4096, ((15 * 2 + 0) * 16 + 14) * 8 + 7, "567777"},
                                           RomCase{"onyx", 2048, ((7 * 2 + 1) * 16 + 14) * 8 + 4, "344444"}),
                         [](const auto& info) { return std::string(info.param.family) + std::to_string(info.index); });

// One 10-byte band holds all four lines of a 16x4 picture. The output is 64 luma samples followed
// by 32 chroma samples, 16 * 4 * 3 / 2 = 96 bytes.
TEST(TaviDecodeTest, JadeWorkedExample)
{
    ScratchDir dir;
    testsupport::WriteFile(dir / "in.raw", {0x00, 0x00, 0xA8, 0x00, 0x08, 0x20, 0x80, 0x00, 0x02, 0x08});
    ASSERT_EQ(RunDecode(dir, "--type 680 --mode-byte 4 --image 16x4 --bandlength 10 " + (dir / "in.raw") + " " +
                                 (dir / "out.yuv"))
                  .status,
              0);
    std::string expected;
    for (int row = 0; row < 4; ++row)
        expected += std::string("\x7d\x7c\x7b\x7a") + std::string(12, '\x7c');
    expected += std::string(32, '\x7c');
    EXPECT_EQ(ReadFile(dir / "out.yuv"), expected);
}

// flags selects the output form: 0 interleaved, 1 planar, 8 Bayer, as the instance names spell
// out.
struct ServedCase {
    int type;
    int flags;
};

void PrintTo(const ServedCase& c, std::ostream* os) { *os << "type " << c.type << " flags " << c.flags; }

class TaviDecodeServesTest : public ::testing::TestWithParam<ServedCase> {};

// Every Jade and Onyx type in every output form, as the module decodes it for that
// type's table: two frames of a 64x8 picture in an 80x12 view.
TEST_P(TaviDecodeServesTest, DecodesAsTheModuleDoes)
{
    const ServedCase c = GetParam();
    ScratchDir dir;
    // Four bands of 150 bytes. A 64x8 picture takes two bands of 4 lines, so this is exactly two
    // frames of 300 bytes each.
    std::vector<std::uint8_t> input(4 * 150);
    for (std::size_t at = 0; at < input.size(); ++at)
        input[at] = std::uint8_t(at * 37 + at / 7);
    testsupport::WriteFile(dir / "in.raw", input);
    const std::string arguments = "--type " + std::to_string(c.type) + " --mode-byte 77 --image 64x8 --view 80x12 "
                                  "--offset 8,2 --bandlength 150 --fill 3 --flags " + std::to_string(c.flags) + " ";
    const ToolRun run = RunDecode(dir, arguments + (dir / "in.raw") + " " + (dir / "out.raw"));
    ASSERT_EQ(run.status, 0) << run.errors;

    std::vector<u8> table(std::size_t(jade::TableSize));
    // --mode-byte 77 lands in the third of the three mode bytes that the table is built from.
    const u8 modeBytes[3] = {0, 0, 77};
    tavi_init_decompress_common(c.type, modeBytes, table.data());
    // Bayer gives one sample per point of the 80x12 view (960 bytes); the other forms give 4:2:0
    // (1440 bytes).
    const std::size_t frameBytes = c.flags == 8 ? 80 * 12 : 80 * 12 * 3 / 2;
    // Starts with every byte equal to the --fill value 3, plus 1024 spare bytes. The same buffer
    // is decoded into for both frames, as the tool's single view buffer is.
    std::vector<u8> expected(frameBytes + 1024, 3);
    const tavi_coord image{64, 8}, view{80, 12}, offset{8, 2};
    std::vector<u8> source(input.begin(), input.end());
    // Gives the decoder 4096 zero bytes of slack past the end of the input.
    source.resize(source.size() + 4096);
    std::string both;
    for (int frame = 0; frame < 2; ++frame) {
        tavix_decompress_Jade(&image, &view, &offset, source.data() + frame * 300, expected.data(), c.flags,
                              table.data(), 150);
        both.append(expected.begin(), expected.begin() + std::ptrdiff_t(frameBytes));
    }
    EXPECT_TRUE(ReadFile(dir / "out.raw") == both);
}

// 7 types times 3 forms, 21 cases.
std::vector<ServedCase> ServedCases()
{
    std::vector<ServedCase> cases;
    for (const int type : {675, 680, 690, 720, 730, 740, 750})
        for (const int flags : {0, 1, 8})
            cases.push_back({type, flags});
    return cases;
}

// Names such as "680Planar" come from the type and the form.
INSTANTIATE_TEST_SUITE_P(JadeAndOnyx, TaviDecodeServesTest, ::testing::ValuesIn(ServedCases()), [](const auto& info) {
    const int flags = info.param.flags;
    return std::to_string(info.param.type) + (flags == 8 ? "Bayer" : flags == 1 ? "Planar" : "Interleaved");
});

// A folder opens but cannot be read.
TEST(TaviDecodeTest, FolderAsInputIsAnUnreadableFile)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir / "in.raw");
    const ToolRun run = RunDecode(dir, "--type 645 --image 352x8 --bandlength 704 " + (dir / "in.raw") + " " +
                                           (dir / "out.yuv"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LineCount(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find("cannot read"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

// A failed write leaves the file that was there, and nothing beside it.
TEST(TaviDecodeTest, WriteErrorKeepsTheEarlierOutput)
{
    // 704 * 2 bytes is one frame of two 704-byte bands. The second frame asked for by --frames 2
    // decodes from zeros, as the three-frame case further on shows.
    ScratchDir dir;
    testsupport::WriteFile(dir / "in.raw", std::vector<std::uint8_t>(704 * 2));
    testsupport::WriteFile(dir / "out.yuv", Bytes("earlier output"));
    // Files may grow to 10 KiB; the output is 72 KiB. The shell passes on an ignored SIGXFSZ,
    // so the write fails with EFBIG instead of ending the tool.
    const ToolRun run = RunTool("trap '' XFSZ; ulimit -f 10; " TAVI_DECODE, dir,
                                "--type 645 --image 352x8 --view 352x96 --bandlength 704 --frames 2 " +
                                    (dir / "in.raw") + " " + (dir / "out.yuv"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write " + (dir / "out.yuv") + ": File too large"), std::string::npos)
        << run.errors;
    EXPECT_EQ(ReadFile(dir / "out.yuv"), "earlier output");
    // Three entries (input, earlier output, stderr) means no half-written file is left next to
    // OUT.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "in, out and stderr";
}

// With --frames, only those frames are read: an endless input is no obstacle.
TEST(TaviDecodeTest, ReadsOnlyTheFramesAskedFor)
{
    ScratchDir dir;
    // /dev/zero never ends, so the run finishes only because --frames stops reading after two
    // frames.
    const ToolRun run = RunDecode(dir, "--type 645 --image 352x8 --bandlength 704 --frames 2 /dev/zero " +
                                           (dir / "out.yuv"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // 2 * 352 * 8 * 3 / 2 = 8448 bytes.
    EXPECT_EQ(ReadFile(dir / "out.yuv").size(), 2u * 352 * 8 * 3 / 2);
}

// Two frames of a 352x8 picture shown in a 360x12 view at column 4, line 2.
TEST(TaviDecodeTest, WritesTheWholeViewAfterEveryFrame)
{
    ScratchDir dir;
    const tools::OpalEncoding encoding{2, 10, 0};
    const tools::YuvPicture picture = tools::MakeTestPicture(352, 8, 3);
    std::vector<u8> input = tools::EncodeOpalFrame(picture, encoding);
    // Two copies of the same frame, so both decoded frames must be equal.
    input.insert(input.end(), input.begin(), input.end());
    input.resize(input.size() + 100);  // a part frame at the end is not decoded
    testsupport::WriteFile(dir / "in.raw", input);

    const std::string geometry = "--type 646 --camera-param 10 --image 352x8 --view 360x12 --offset 4,2 "
                                 "--bandlength 704 --fill 9 ";
    ASSERT_EQ(RunDecode(dir, geometry + (dir / "in.raw") + " " + (dir / "out.yuv")).status, 0);
    const std::vector<u8> output = Bytes(ReadFile(dir / "out.yuv"));
    // 360 * 12 * 3 / 2 = 6480 bytes per frame, the whole view and not just the 352x8 picture.
    const std::size_t frameBytes = 360 * 12 * 3 / 2;
    ASSERT_EQ(output.size(), 2 * frameBytes);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + frameBytes, output.begin() + frameBytes));

    std::vector<u8> luma;
    for (int line = 0; line < 12; ++line)
        for (int x = 0; x < 360; ++x) {
            const u8 sample = output[std::size_t(line * 360 + x)];
            if (line >= 2 && line < 10 && x >= 4 && x < 356)
                luma.push_back(sample);
            else
                ASSERT_EQ(sample, 9) << x << "," << line;
        }
    EXPECT_GT(tools::Psnr(picture.y, luma), 35);

    // Asked for more frames than the input holds, the rest decodes from zeros.
    const std::string files = (dir / "in.raw") + " " + (dir / "out.yuv");
    ASSERT_EQ(RunDecode(dir, geometry + "--frames 3 --flags 0 " + files).status, 0);
    // Third frame: 3 * 6480 = 19440 bytes.
    EXPECT_EQ(ReadFile(dir / "out.yuv").size(), 3 * frameBytes);
}

TEST(TaviEncodeTest, PpmRoundTripThroughBothTools)
{
    ScratchDir dir;
    // A P6 header with a comment line; the tool is expected to skip it.
    std::string ppm = "P6\n# a test picture\n352 40\n255\n";
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 352; ++x) {
            // 16x16 squares that alternate in green (200 or 60), a red ramp from 0 to 255 across
            // the picture, and blue rising by 6 per line up to 234.
            const bool square = (x / 16 + y / 16) % 2;
            ppm += char(x * 255 / 351);
            ppm += char(square ? 200 : 60);
            ppm += char(y * 6);
        }
    testsupport::WriteFile(dir / "in.ppm", Bytes(ppm));
    const ToolRun encoded = RunEncode(dir, "--level 3 --reference " + (dir / "ref.yuv") + " " + (dir / "in.ppm") +
                                               " " + (dir / "out.opal"));
    ASSERT_EQ(encoded.status, 0) << encoded.errors;
    // No --type is given, yet the output is decoded as type 645. 40 lines in bands of 4 give 10
    // bands of 528 bytes.
    EXPECT_EQ(ReadFile(dir / "out.opal").size(), 10u * 528);
    ASSERT_EQ(RunDecode(dir, "--type 645 --image 352x40 --bandlength 528 " + (dir / "out.opal") + " " +
                                 (dir / "out.yuv"))
                  .status,
              0);
    const std::vector<u8> reference = Bytes(ReadFile(dir / "ref.yuv"));
    const std::vector<u8> decoded = Bytes(ReadFile(dir / "out.yuv"));
    ASSERT_EQ(decoded.size(), reference.size());
    EXPECT_GT(tools::Psnr(reference, decoded), 30);
}

// The width must be 352 (status 2), a missing input gives status 1, and level 8 is refused with
// status 2. The last two runs pass no --size. Not one of the three may leave out.opal.
TEST(TaviEncodeTest, RefusesPicturesTheFormatCannotCarry)
{
    ScratchDir dir;
    testsupport::WriteFile(dir / "narrow.yuv", std::vector<u8>(320 * 240 * 3 / 2));
    const ToolRun narrow = RunEncode(dir, "--size 320x240 " + (dir / "narrow.yuv") + " " + (dir / "out.opal"));
    EXPECT_EQ(narrow.status, 2);
    EXPECT_NE(narrow.errors.find("352 samples wide"), std::string::npos) << narrow.errors;
    EXPECT_EQ(RunEncode(dir, (dir / "missing.ppm") + " " + (dir / "out.opal")).status, 1);
    EXPECT_EQ(RunEncode(dir, "--level 8 " + (dir / "narrow.yuv") + " " + (dir / "out.opal")).status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.opal"));
}

}  // namespace
