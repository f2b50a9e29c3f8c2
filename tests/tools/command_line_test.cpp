// Both tools keep one convention: status 2 for a refused request, 1 for a file that
// cannot be read or written, and one line on standard error that starts with the
// tool's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "capture.h"
#include "tool-run.h"

namespace {

using testsupport::ScratchDir;

struct ConventionCase {
    const char* name;
    const char* arguments;  // "@" stands for the scratch folder
    int status;
    const char* message;  // a part of the line after the tool's name
};

struct Tool {
    const char* name;
    const char* path;
    const char* required;  // what a valid request needs besides the files
};

const Tool tools[] = {
    {"tavi-decode", TAVI_DECODE, "--type 645 --image 352x8 --bandlength 704"},
    {"tavi-encode", TAVI_ENCODE, "--size 352x8"},
};

const ConventionCase cases[] = {
    {"UnknownOption", "--nope 1 @/in @/out", 2, "unknown option --nope; usage: "},
    {"OptionWithoutValue", "@/in @/out --type", 2, "--type needs a value"},
    {"BadNumber", "--type 6x5 @/in @/out", 2, "bad value \"6x5\" for --type"},
    {"NumberPastTheIntegerLimit", "--type 99999999999 @/in @/out", 2, "bad value \"99999999999\" for --type"},
    {"OneFile", "@/in", 2, "usage: "},
    {"ThreeFiles", "@/in @/out @/more", 2, "usage: "},
    {"MissingInput", "@/missing @/out", 1, "No such file or directory"},
    {"FolderAsInput", "@ @/out", 1, "Is a directory"},
    {"OutputInAMissingFolder", "@/in @/none/out", 1, "No such file or directory"},
};

struct Combined {
    Tool tool;
    ConventionCase c;
};

void PrintTo(const Combined& combined, std::ostream* os) { *os << combined.tool.name << " " << combined.c.name; }

class ToolConventionTest : public ::testing::TestWithParam<Combined> {};

TEST_P(ToolConventionTest, StatusAndOneLineNamingTheTool)
{
    const auto& [tool, c] = GetParam();
    ScratchDir dir;
    testsupport::WriteFile(dir / "in", std::vector<std::uint8_t>(352 * 8 * 3 / 2));
    const toolrun::ToolRun run =
        toolrun::RunTool(tool.path, dir, std::string(tool.required) + " " + toolrun::Placed(c.arguments, dir));
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(run.errors.rfind(std::string(tool.name) + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

std::vector<Combined> AllCases()
{
    std::vector<Combined> all;
    for (const Tool& tool : tools)
        for (const ConventionCase& c : cases)
            all.push_back({tool, c});
    return all;
}

INSTANTIATE_TEST_SUITE_P(BothTools, ToolConventionTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    std::string name = std::string(info.param.tool.name) + "_" + info.param.c.name;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
});

}  // namespace
