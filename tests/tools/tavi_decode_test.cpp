// tavi-decode run as users run it: exit status, messages and what lands in OUTPUT.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "capture.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;

struct ToolRun {
    int status;
    std::string errors;
};

ToolRun RunDecode(const ScratchDir& dir, const std::string& arguments)
{
    const std::string command = std::string(TAVI_DECODE) + " " + arguments + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, ReadFile(dir / "stderr")};
}

int LineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(TaviDecodeTest, RefusedGeometryWritesNothing)
{
    ScratchDir dir;
    testsupport::WriteFile(dir / "in.raw", std::vector<std::uint8_t>(72 * 704));
    const ToolRun run = RunDecode(dir, "--type 645 --image 352x292 --bandlength 704 " + (dir / "in.raw") + " " +
                                       (dir / "out.yuv"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(LineCount(run.errors), 1) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

TEST(TaviDecodeTest, UnreadableInputIsAFileError)
{
    ScratchDir dir;
    const ToolRun run = RunDecode(dir, "--type 645 --image 352x288 --bandlength 704 " + (dir / "missing.raw") +
                                       " " + (dir / "out.yuv"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LineCount(run.errors), 1) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

TEST(TaviDecodeTest, TypesWithoutADecoderAreRefused)
{
    ScratchDir dir;
    testsupport::WriteFile(dir / "in.raw", std::vector<std::uint8_t>(60 * 1000));
    const ToolRun run = RunDecode(dir, "--type 680 --image 320x240 --bandlength 1000 " + (dir / "in.raw") + " " +
                                       (dir / "out.yuv"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("680 has no decoder yet"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

}  // namespace
