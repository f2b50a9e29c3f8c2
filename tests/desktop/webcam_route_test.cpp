// The photo program on a desktop webcam: the virtual handheld's V4L1 camera
// takes its frames from a V4L2 device through libv4l2. The virtual
// handheld's own V4L2 camera stands in for the webcam at another path,
// serving YUYV as webcams do, so that libv4l2 converts for real.
#include <string>
#include <vector>

#include "photo_run.h"

namespace {

constexpr char kStandIn[] = "/dev/video7";

class WebcamRoute : public PhotoRun {
protected:
    testsupport::ProgramRun RunOnWebcam(const std::string& script, std::vector<std::string> settings = {})
    {
        settings.push_back(std::string("ORVEL_SIM_WEBCAM=") + kStandIn);
        settings.push_back(std::string("ORVEL_SIM_STAND_IN=") + kStandIn);
        return Run(script, settings);
    }
};

// A 320x240 YUYV frame whose left half is red and right half blue.
std::vector<std::uint8_t> RedAndBlueFrame()
{
    std::vector<std::uint8_t> frame;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; x += 2) {
            const bool red = x < 160;
            const std::uint8_t luma = red ? 76 : 29, u = red ? 85 : 255, v = red ? 255 : 107;
            frame.insert(frame.end(), {luma, u, luma, v});
        }
    }
    return frame;
}

TEST_F(WebcamRoute, PictureHasRedWhereTheWebcamFrameHasRed)
{
    ProvideData({"osd.bmp"});
    MakeFolder("capture");
    testsupport::WriteFile(dir_ / "webcam.yuyv", RedAndBlueFrame());
    camera_ = dir_ / "webcam.yuyv";
    const testsupport::ProgramRun run = RunOnWebcam("frame 12 press 10\nframe 14 press 8\n");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    ASSERT_NE(run.output.find("PHOTOORVEL: Written to ./capture/orvel-000001.bmp!\n"), std::string::npos) << run.output;

    const testsupport::Bmp picture = testsupport::LoadBmp(dir_ / "capture/orvel-000001.bmp");
    ASSERT_EQ(picture.width, 320);
    for (const auto& [x, colour] : {std::pair{40, 0xFF0000u}, std::pair{280, 0x0000FFu}}) {
        const std::uint32_t pixel = picture.At(x, 120);
        SCOPED_TRACE(testing::Message() << "x " << x << ": " << std::hex << pixel);
        for (int shift : {16, 8, 0}) {
            const int got = static_cast<int>(pixel >> shift & 0xFF), wanted = static_cast<int>(colour >> shift & 0xFF);
            EXPECT_LE(std::abs(got - wanted), 24) << "channel at bit " << shift;
        }
    }

    // The frames came from the stand-in in YUYV.
    EXPECT_GE(testsupport::CountEvents(SimEvents(), "standin VIDIOC_S_FMT 320x240 YUYV"), 1);
}

// Unplugged while the program runs: one line says so, the viewfinder keeps
// its last frame, and the program is still left with its key.
TEST_F(WebcamRoute, UnpluggedWebcamLeavesTheProgramUsable)
{
    ProvideData({"osd.bmp"});
    const testsupport::ProgramRun run =
        RunOnWebcam("frame 8 press 12\nafter 1500 press 8\n", {"ORVEL_SIM_UNPLUG_AFTER=10"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    const std::string line = std::string("orvel-sim: the webcam ") + kStandIn +
                             " stopped delivering frames (No such device); the viewfinder keeps its last frame\n";
    const auto at = run.errors.find(line);
    EXPECT_NE(at, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(line, at + 1), std::string::npos) << "said once";
    // Before that, the camera layer's brightness steps for the bright scene
    // reached the webcam's brightness control.
    EXPECT_GE(testsupport::CountEvents(SimEvents(), "standin VIDIOC_S_CTRL brightness="), 1);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> settings;
    const char* line;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class WebcamFailures : public WebcamRoute, public ::testing::WithParamInterface<FailureCase> {};

// A webcam that cannot be used is named in one line, and the program, without
// a camera, still ends at its key.
TEST_P(WebcamFailures, SayWhyAndNothingHangs)
{
    ProvideData({"osd.bmp"});
    const FailureCase& c = GetParam();
    std::vector<std::string> settings = c.settings;
    settings.push_back("ORVEL_SIM_STAND_IN=/dev/video7");
    settings.push_back("ORVEL_SIM_FPS=0");
    const testsupport::ProgramRun run = Run("after 300 press 8\nafter 300 press 8\n", settings);
    EXPECT_FALSE(run.timedOut);
    EXPECT_NE(run.errors.find(std::string(c.line) + "\n"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Webcam, WebcamFailures,
    ::testing::Values(
        FailureCase{"NoDevice", {"ORVEL_SIM_WEBCAM=/dev/video-none"},
                    "orvel-sim: no webcam at /dev/video-none: No such file or directory"},
        FailureCase{"NotACaptureDevice", {"ORVEL_SIM_WEBCAM=/dev/null"}, "orvel-sim: /dev/null is not a video capture device"},
        FailureCase{"Busy", {"ORVEL_SIM_WEBCAM=/dev/video7", "ORVEL_SIM_CAMERA_FAULTS=busy"},
                    "orvel-sim: the webcam /dev/video7 is busy in another program"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
