// Runs the camera layer against the virtual handheld's camera; the test
// program is started with the simulator preloaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "orvel.h"

// Each test gets its own scratch directory and simulator log. The environment variables set in
// SetUp tell the preloaded simulator where to log and what to serve.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* preload = std::getenv("LD_PRELOAD");
        // The test fails at once unless LD_PRELOAD names orvel-sim, since without it the camera
        // calls would not go to the simulator.
        ASSERT_TRUE(preload != nullptr && std::strstr(preload, "orvel-sim") != nullptr)
            << "run these tests with the virtual handheld preloaded (ctest does)";
        setenv("ORVEL_SIM_LOG", log_.c_str(), 1);
        setenv("ORVEL_SIM_FPS", "0", 1);
        setenv("ORVEL_SIM_CAMERA", "scene", 1);
    }

    void TearDown() override
    {
        // Only the log and camera variables are removed. ORVEL_SIM_FPS is set again by each SetUp.
        unsetenv("ORVEL_SIM_LOG");
        unsetenv("ORVEL_SIM_CAMERA");
    }

    // The virtual camera serves frames of one byte value, at 320x240 RGB24.
    void UseUniformFrames(std::uint8_t value)
    {
        // The frame file lives in this test's scratch directory, so it is removed with that
        // directory and never shared between tests.
        const std::string path = dir_ / "frames.raw";
        testsupport::WriteFile(path, std::vector<std::uint8_t>(320 * 240 * 3, value));
        setenv("ORVEL_SIM_CAMERA", path.c_str(), 1);
    }

    Orvel_Device* Open(const char* path, int width, int height, int depth, int palette, std::string* printed = nullptr)
    {
        Orvel_Device* device = nullptr;
        // Everything Orvel_Open prints to stdout is captured so that tests can compare its
        // messages exactly. The handle is returned even when printed is null.
        const std::string text =
            testsupport::CaptureStdout([&] { device = Orvel_Open(path, width, height, depth, palette); });
        if (printed != nullptr)
            *printed = text;
        return device;
    }

    Orvel_Device* OpenDefault(std::string* printed = nullptr)
    {
        return Open("/dev/video0", 320, 240, 24, VIDEO_PALETTE_RGB24, printed);
    }

    std::vector<std::string> Events() const { return testsupport::SimLogEvents(log_); }
    // Count re-reads the whole log on each call and counts the events that begin with prefix, so
    // it also includes events from open.
    int Count(const std::string& prefix) const { return testsupport::CountEvents(Events(), prefix); }

    testsupport::ScratchDir dir_;
    // log_ is built from dir_, which works because dir_ is declared first and so is constructed
    // first.
    std::string log_ = dir_ / "sim.log";
};
