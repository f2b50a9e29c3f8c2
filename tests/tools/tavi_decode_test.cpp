// tavi-decode run as users run it: exit status, messages and what lands in OUTPUT.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "capture.h"
#include "opal-encoder.h"
#include "test-picture.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;

struct ToolRun {
    int status;
    std::string errors;
};

ToolRun RunTool(const char* tool, const ScratchDir& dir, const std::string& arguments)
{
    const std::string command = std::string(tool) + " " + arguments + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, ReadFile(dir / "stderr")};
}

ToolRun RunDecode(const ScratchDir& dir, const std::string& arguments) { return RunTool(TAVI_DECODE, dir, arguments); }
ToolRun RunEncode(const ScratchDir& dir, const std::string& arguments) { return RunTool(TAVI_ENCODE, dir, arguments); }

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

struct FailureCase {
    const char* name;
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
    if (c.inputBytes)
        testsupport::WriteFile(dir / "in.raw", std::vector<std::uint8_t>(c.inputBytes));
    const ToolRun run = RunDecode(dir, std::string(c.arguments) + " " + (dir / "in.raw") + " " + (dir / "out.yuv"));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(LineCount(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

const FailureCase failureCases[] = {
    {"TallOpalPicture", 72 * 704, "--type 645 --image 352x292 --bandlength 704", 2, "at most 288 lines"},
    {"UnreadableInput", 0, "--type 645 --image 352x288 --bandlength 704", 1, "cannot read"},
    {"NoWholeFrame", 704, "--type 646 --image 352x8 --bandlength 704", 2, "no whole frame"},
    {"TypeWithoutADecoder", 60 * 1000, "--type 680 --image 320x240 --bandlength 1000", 2, "680 has no decoder yet"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, TaviDecodeFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Two frames of a 352x8 picture shown in a 360x12 view at column 4, line 2.
TEST(TaviDecodeTest, WritesTheWholeViewAfterEveryFrame)
{
    ScratchDir dir;
    const tools::OpalEncoding encoding{2, 10, 0};
    const tools::YuvPicture picture = tools::MakeTestPicture(352, 8, 3);
    std::vector<u8> input = tools::EncodeOpalFrame(picture, encoding);
    input.insert(input.end(), input.begin(), input.end());
    input.resize(input.size() + 100);  // a part frame at the end is not decoded
    testsupport::WriteFile(dir / "in.raw", input);

    const std::string geometry = "--type 646 --camera-param 10 --image 352x8 --view 360x12 --offset 4,2 "
                                 "--bandlength 704 --fill 9 ";
    ASSERT_EQ(RunDecode(dir, geometry + (dir / "in.raw") + " " + (dir / "out.yuv")).status, 0);
    const std::vector<u8> output = Bytes(ReadFile(dir / "out.yuv"));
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
    EXPECT_EQ(ReadFile(dir / "out.yuv").size(), 3 * frameBytes);
}

TEST(TaviEncodeTest, PpmRoundTripThroughBothTools)
{
    ScratchDir dir;
    std::string ppm = "P6\n# a test picture\n352 40\n255\n";
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 352; ++x) {
            const bool square = (x / 16 + y / 16) % 2;
            ppm += char(x * 255 / 351);
            ppm += char(square ? 200 : 60);
            ppm += char(y * 6);
        }
    testsupport::WriteFile(dir / "in.ppm", Bytes(ppm));
    const ToolRun encoded = RunEncode(dir, "--level 3 --reference " + (dir / "ref.yuv") + " " + (dir / "in.ppm") +
                                               " " + (dir / "out.opal"));
    ASSERT_EQ(encoded.status, 0) << encoded.errors;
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
