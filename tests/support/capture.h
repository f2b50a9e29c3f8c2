// Small helpers the tests share: standard output capture, scratch folders,
// the simulator's log and its settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs `body` with the process's standard output going to a file and returns
// what it printed.
std::string CaptureStdout(const std::function<void()>& body);

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs the scope in another working directory.
class ChangeDirectory {
public:
    explicit ChangeDirectory(const std::string& path);
    ~ChangeDirectory();
    ChangeDirectory(const ChangeDirectory&) = delete;
    ChangeDirectory& operator=(const ChangeDirectory&) = delete;

private:
    std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// How many times `part` stands in `text`.
int CountOccurrences(const std::string& text, const std::string& part);

// Lines of the simulator's log with the time stamp taken off ("video0 read 230400 -> 230400").
std::vector<std::string> SimLogEvents(const std::string& logPath);
// How many events start with `prefix`.
int CountEvents(const std::vector<std::string>& events, const std::string& prefix);

// Number of descriptors this process has open.
int OpenDescriptorCount();

}  // namespace testsupport
