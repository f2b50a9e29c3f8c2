/*
 * Helpers that stand between the tests and the file system: output capture goes through a
 * temporary file read back with ReadFile, ScratchDir and ChangeDirectory undo their work in
 * destructors that swallow errors, and the log helpers split the simulator's log into
 * time-stamp-free events for counting.
 */
#include "capture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

// Flushing before and after puts stdio's buffered text on the right side of each redirection; the
// temporary file is unlinked once read.
std::string CaptureStdout(const std::function<void()>& body)
{
    std::fflush(stdout);
    char name[] = "/tmp/orvel-stdout-XXXXXX";
    const int file = mkstemp(name);
    if (file < 0)
        throw std::runtime_error("mkstemp failed");
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);
    std::string text = ReadFile(name);
    unlink(name);
    return text;
}

ScratchDir::ScratchDir()
{
    char name[] = "/tmp/orvel-test-XXXXXX";
    if (mkdtemp(name) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

ScratchDir::~ScratchDir()
{
    // The error_code form keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// previous_ is taken before the switch; if the switch throws, construction fails and no destructor
// runs.
ChangeDirectory::ChangeDirectory(const std::string& path) : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

ChangeDirectory::~ChangeDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes after each match, so overlapping matches are not counted: "aa" stands
    // once in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> SimLogEvents(const std::string& logPath)
{
    std::vector<std::string> events;
    std::istringstream lines(ReadFile(logPath));
    for (std::string line; std::getline(lines, line);) {
        // Drops everything up to the first space; a line without one is kept whole.
        const auto space = line.find(' ');
        events.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return events;
}

int CountEvents(const std::vector<std::string>& events, const std::string& prefix)
{
    int count = 0;
    for (const std::string& event : events)
        count += event.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

int OpenDescriptorCount()
{
    int count = 0;
    // The iteration holds a descriptor of its own on /proc/self/fd, which is counted too, so the
    // number is meant for comparing two calls.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace testsupport
