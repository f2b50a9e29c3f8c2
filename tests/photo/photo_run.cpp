/*
 * Furnishes a scratch directory for one run of the program in the virtual handheld: copied data
 * files, folders and a uniform camera frame. Run then writes the joystick script and points the
 * simulation's joystick, log and camera at files in that directory. LimitAddressSpace swaps the
 * program for a shell wrapper, and Run reads camera_ and program_, so both helpers must be called
 * before Run.
 */
#include "photo_run.h"

#include <algorithm>
#include <filesystem>

void PhotoRun::ProvideData(const std::vector<std::string>& files)
{
    // create_directory accepts a folder that already exists, but copy_file with default options
    // throws if the file is already there.
    std::filesystem::create_directory(dir_ / "data");
    for (const std::string& file : files)
        std::filesystem::copy_file(std::string(ORVEL_DATA_DIR) + "/" + file, dir_ / ("data/" + file));
}

void PhotoRun::MakeFolder(const std::string& name)
{
    std::filesystem::create_directory(dir_ / name);
}

void PhotoRun::UseUniformCamera(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    // 230400 bytes are 76800 three-byte pixels, that is 320 × 240.
    std::vector<std::uint8_t> frame(230400);
    for (std::size_t i = 0; i < frame.size(); i += 3)
        frame[i] = b0, frame[i + 1] = b1, frame[i + 2] = b2;
    camera_ = dir_ / "camera.raw";
    testsupport::WriteFile(camera_, frame);
}

testsupport::ProgramRun PhotoRun::Run(const std::string& script, std::vector<std::string> settings)
{
    testsupport::WriteFile(dir_ / "script", std::vector<std::uint8_t>(script.begin(), script.end()));
    settings.push_back("ORVEL_SIM_JOYSTICK=" + dir_ / "script");
    settings.push_back("ORVEL_SIM_LOG=" + dir_ / "sim.log");
    settings.push_back("ORVEL_SIM_CAMERA=" + camera_);
    settings.push_back("ORVEL_SIM_FPS=0");
    // An empty program_ runs the built program itself.
    return testsupport::RunInHandheld(program_.empty() ? PHOTOORVEL_PROGRAM : program_, ORVEL_SIM_LIBRARY, dir_.path(),
                                      settings);
}

void PhotoRun::LimitAddressSpace(int mebibytes)
{
    program_ = dir_ / "limited";
    // ulimit -v counts in kibibytes, so 64 MiB becomes 65536. The exec makes the limited shell
    // become the program, whose exit status is then the run's.
    const std::string script = "#!/bin/sh\nulimit -v " + std::to_string(mebibytes * 1024) + " && exec '" +
                               PHOTOORVEL_PROGRAM + "'\n";
    testsupport::WriteFile(program_, std::vector<std::uint8_t>(script.begin(), script.end()));
    // Makes the wrapper executable by its owner.
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
}

std::vector<std::string> PhotoRun::DumpNames() const
{
    std::vector<std::string> names;
    // Without a screendump folder the result is empty rather than an error.
    if (!std::filesystem::exists(dir_ / "screendump"))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "screendump"))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());  // zero-padded tenths of a second
    return names;
}
