#include "handheld.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture.h"

extern char** environ;

namespace testsupport {

namespace {

bool Inherited(const std::string& entry)
{
    for (const char* prefix : {"ORVEL_SIM_", "SDL_", "LD_PRELOAD=", "ASAN_OPTIONS="}) {
        if (entry.rfind(prefix, 0) == 0)
            return false;
    }
    return true;
}

}  // namespace

ProgramRun RunInHandheld(const std::string& program, const std::string& simLibrary, const std::string& directory,
                         const std::vector<std::string>& settings, int timeoutSeconds)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (Inherited(*variable))
            environment.push_back(*variable);
    }
    // The test's settings win over the defaults. Each variable is given once:
    // which of two entries wins differs (the C library takes the first, a
    // user-mode emulator the last).
    environment.insert(environment.end(), settings.begin(), settings.end());
    const auto byDefault = [&](std::string entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& setting : settings) {
            if (setting.rfind(name, 0) == 0)
                return;
        }
        environment.push_back(std::move(entry));
    };
    byDefault("LD_PRELOAD=" + simLibrary);
    byDefault("SDL_VIDEODRIVER=dummy");
    byDefault("SDL_AUDIODRIVER=dummy");
    // Sanitizer builds of the programs run with the simulator ahead of their
    // runtime; SDL keeps allocations to the end of the process on purpose.
    byDefault("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    std::vector<char*> pointers;
    for (std::string& entry : environment)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);

    ScratchDir scratch;
    const std::string output = scratch / "stdout";
    const std::string errors = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = -1;
    ProgramRun run;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = ReadFile(output);
    run.errors = ReadFile(errors);
    // Still shown, for a failing test's reader.
    std::fputs(run.errors.c_str(), stderr);
    return run;
}

}  // namespace testsupport
