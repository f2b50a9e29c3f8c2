// Running a real program as a process in the virtual handheld: the simulator
// preloaded, SDL's dummy video driver, and the settings a test chooses.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
    int status = -1;     // exit status, or -1 when it did not exit normally
    bool timedOut = false;
    std::string output;  // what it printed to standard output
    std::string errors;  // what it printed to standard error
};

// Runs `program` in `directory` with the simulator at `simLibrary` preloaded.
// `settings` are VAR=value entries (ORVEL_SIM_..., SDL_...) that take
// precedence; the test's own simulator and SDL variables are not passed on. A program still running after
// `timeoutSeconds` is killed.
ProgramRun RunInHandheld(const std::string& program, const std::string& simLibrary, const std::string& directory,
                         const std::vector<std::string>& settings, int timeoutSeconds = 60);

}  // namespace testsupport
