// Both tools keep one convention: status 2 for a refused request, 1 for a file that
// cannot be read or written, and one line on standard error that starts with the
// tool's name.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "capture.h"

namespace {

using testsupport::ReadFile;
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

std::string Placed(const std::string& text, const std::string& dir)
{
    std::string placed;
    for (const char c : text)
        placed += c == '@' ? dir : std::string(1, c);
    return placed;
}

class ToolConventionTest : public ::testing::TestWithParam<Combined> {};

TEST_P(ToolConventionTest, StatusAndOneLineNamingTheTool)
{
    const auto& [tool, c] = GetParam();
    ScratchDir dir;
    testsupport::WriteFile(dir / "in", std::vector<std::uint8_t>(352 * 8 * 3 / 2));
    const std::string command = std::string(tool.path) + " " + tool.required + " " + Placed(c.arguments, dir.path()) +
                                " >" + (dir / "stdout") + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    const std::string errors = ReadFile(dir / "stderr");
    EXPECT_EQ(WIFEXITED(result) ? WEXITSTATUS(result) : -1, c.status) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind(std::string(tool.name) + ": ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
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
