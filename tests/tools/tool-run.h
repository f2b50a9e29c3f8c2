// Runs a tool as users run it, through the shell, and keeps what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "tavix-types.h"

namespace toolrun {

struct ToolRun {
    int status;  // -1 when the tool did not exit
    std::string output;
    std::string errors;
};

// `tool` may be a shell prefix such as "ulimit -f 1; TOOL".
inline ToolRun RunTool(const std::string& tool, const testsupport::ScratchDir& dir, const std::string& arguments)
{
    const std::string command = tool + " " + arguments + " >" + (dir / "stdout") + " 2>" + (dir / "stderr");
    const int result = std::system(command.c_str());
    return {WIFEXITED(result) ? WEXITSTATUS(result) : -1, testsupport::ReadFile(dir / "stdout"),
            testsupport::ReadFile(dir / "stderr")};
}

inline std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// The text with every "@" standing for the folder.
inline std::string Placed(const std::string& text, const testsupport::ScratchDir& dir)
{
    std::string placed;
    for (const char c : text)
        placed += c == '@' ? dir.path() : std::string(1, c);
    return placed;
}

}  // namespace toolrun
