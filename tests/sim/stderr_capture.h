// What the simulator reports on standard error while `body` runs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "capture.h"

namespace testsupport {

// Points descriptor 2 at a scratch file while `body` runs, then restores the saved copy; the
// flushes push buffered stdio text out before each switch so it lands on the right side, and the
// file is read back before `dir` removes it.
inline std::string CaptureStderr(const std::function<void()>& body)
{
    const ScratchDir dir;
    const std::string path = dir / "stderr";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    return ReadFile(path);
}

}  // namespace testsupport
