// photoorvel run as a process in the virtual handheld, in a scratch working
// directory that the test furnishes (data files, capture/, screendump/).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp.h"
#include "capture.h"
#include "handheld.h"

class PhotoRun : public ::testing::Test {
protected:
    // Copies the program's data files: "splash.png", "keys.png", "osd.bmp".
    void ProvideData(const std::vector<std::string>& files);
    void MakeFolder(const std::string& name);
    // Every camera frame is one colour, bytes b0, b1, b2.
    void UseUniformCamera(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);
    testsupport::ProgramRun Run(const std::string& script, std::vector<std::string> settings = {});
    // Later runs start the program with its address space limited, as the
    // handheld's memory limits it (through a shell's ulimit).
    void LimitAddressSpace(int mebibytes);

    // The screen dumps in the order they were written.
    std::vector<std::string> DumpNames() const;
    testsupport::Bmp Dump(const std::string& name) const { return testsupport::LoadBmp(dir_ / ("screendump/" + name)); }
    std::vector<std::string> SimEvents() const { return testsupport::SimLogEvents(dir_ / "sim.log"); }

    testsupport::ScratchDir dir_;
    std::string camera_ = "scene";
    std::string program_;  // empty: the program itself
};
