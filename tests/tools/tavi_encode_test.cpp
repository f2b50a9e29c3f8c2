// tavi-encode for Jade and Onyx cameras, run as users run it, with tavi-decode
// decoding what it wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "capture.h"
#include "test-picture.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;

struct ToolRun {
    int status;
    std::string output;
    std::string errors;
};


ToolRun RunTool(const char* tool, const ScratchDir& dir, const std::string& arguments)
{
    const std::string command = std::string(tool) + " " + arguments + " >" + (dir / "stdout") + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, ReadFile(dir / "stdout"), ReadFile(dir / "stderr")};
}

// A raw YUV 4:2:0 file of the test picture.
void WritePicture(const std::string& path, int width, int height)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(width, height, 2);
    std::vector<u8> bytes = picture.y;
    bytes.insert(bytes.end(), picture.u.begin(), picture.u.end());
    bytes.insert(bytes.end(), picture.v.begin(), picture.v.end());
    testsupport::WriteFile(path, bytes);
}

struct RefusalCase {
    const char* name;
    int width;
    const char* arguments;
    const char* message;  // a part of the one line on standard error
};

class TaviEncodeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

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
                      RefusalCase{"UnknownType", 64, "--type 700", "--type"},
                      RefusalCase{"LevelAbove15", 64, "--type 680 --level 16", "--level"},
                      RefusalCase{"OpalLevelAbove7", 352, "--type 645 --level 8", "0 to 7"},
                      RefusalCase{"ModeByteAbove255", 64, "--type 720 --mode-byte 256", "--mode-byte"},
                      RefusalCase{"OpalBayer", 352, "--type 646 --bayer", "Bayer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
