// Changing the format of an open camera, reading frames and the info print.
#include "camera_fixture.h"

namespace {

using FormatTest = CameraFixture;

// With width 0 the window is left alone. All-zero depth and palette then send nothing at all,
// while depth 24 sends only the picture request, and the window stays 320 wide.
TEST_F(FormatTest, ZeroSizeLeavesTheWindowAndAllZeroSendsNothing)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    const std::size_t before = Events().size();

    EXPECT_EQ(Orvel_SetFormat(camera, 0, 240, 0, 0), 0);
    EXPECT_EQ(Events().size(), before);

    EXPECT_EQ(Orvel_SetFormat(camera, 0, 240, 24, 0), 0);
    EXPECT_EQ(Count("video0 VIDIOCSWIN"), 1);  // only the one sent at open
    EXPECT_EQ(Events().back(), "video0 VIDIOCSPICT brightness=" + std::to_string(camera->picture.brightness) +
                                   " depth=24 palette=4");
    EXPECT_EQ(camera->window.width, 320u);
    Orvel_Close(camera);
}

// The device refuses the 700-wide window that the handle's raised limit lets through. The call
// returns -1, the handle's window is read back from the device (320), and no picture request
// follows.
TEST_F(FormatTest, RefusedWindowRestoresTheDevicesWindowAndSkipsThePicture)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    // Within the limits the handle believes in, but not the device's.
    camera->capability.maxwidth = 1000;
    EXPECT_EQ(Orvel_SetFormat(camera, 700, 240, 24, 4), -1);
    EXPECT_EQ(camera->window.width, 320u);
    const std::vector<std::string> events = Events();
    EXPECT_EQ(events[events.size() - 2], "video0 VIDIOCSWIN 700x240 refused");
    EXPECT_EQ(events.back(), "video0 VIDIOCGWIN 320x240");
    Orvel_Close(camera);
}

// The buffer was sized at open as 320 * 240 * 3 = 230400 bytes. After the window grows to 640x480
// (921600 bytes a frame), each read still asks for and gets only 230400.
TEST_F(FormatTest, ReadsNeverExceedTheBufferAfterTheFramesGrow)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(Orvel_SetFormat(camera, 640, 480, 24, 4), 0);
    EXPECT_EQ(Orvel_ReadFrame(camera), 230400);
    EXPECT_EQ(Events().back(), "video0 read 230400 -> 230400");
    Orvel_Close(camera);
}

TEST_F(FormatTest, FramesFromAFileArriveExactlyAndLoop)
{
    // Byte i is i * 7 plus the frame index, so frame 1 differs from frame 0 at every position and
    // a comparison shows which frame arrived.
    std::vector<std::uint8_t> frames(2 * 230400);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::uint8_t>(i * 7 + i / 230400);
    const std::string path = dir_ / "two.raw";
    testsupport::WriteFile(path, frames);
    setenv("ORVEL_SIM_CAMERA", path.c_str(), 1);

    Orvel_Device* camera = OpenDefault();  // reads frame 0 while calibrating
    ASSERT_NE(camera, nullptr);
    // Open consumed frame 0, so this read delivers frame 1, and the next wraps back to frame 0.
    ASSERT_EQ(Orvel_ReadFrame(camera), 230400);
    EXPECT_TRUE(std::equal(camera->buffer, camera->buffer + 230400, frames.begin() + 230400));
    ASSERT_EQ(Orvel_ReadFrame(camera), 230400);
    EXPECT_TRUE(std::equal(camera->buffer, camera->buffer + 230400, frames.begin()));
    Orvel_Close(camera);
}

TEST_F(FormatTest, FailedReadKeepsTheBufferAndTheHandle)
{
    UseUniformFrames(90);
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    const int fd = camera->fd;
    // With fd -1 the read fails and returns -1. The buffer keeps the last frame (its final byte is
    // still 90), and restoring the descriptor makes reads work again.
    camera->fd = -1;
    EXPECT_EQ(Orvel_ReadFrame(camera), -1);
    EXPECT_EQ(camera->buffer[230399], 90);
    camera->fd = fd;
    EXPECT_EQ(Orvel_ReadFrame(camera), 230400);
    Orvel_Close(camera);
}

TEST_F(FormatTest, InfoShowsTheDevicesPresentState)
{
    Orvel_Device* camera = OpenDefault();
    ASSERT_NE(camera, nullptr);
    camera->window.width = 1;  // overwritten by the fresh read
    const std::string printed = testsupport::CaptureStdout([&] { Orvel_PrintInfo(camera); });
    // The maximum sizes come from the device's capability (640x480), and the current ones from the
    // fresh read (320x240, depth 24, palette 4).
    EXPECT_EQ(printed,
              "\nORVEL: ----------------------\n"
              "ORVEL: Max width: 640\nORVEL: Max height: 480\n"
              "ORVEL: Current width: 320\nORVEL: Current height: 240\n"
              "ORVEL: Current depth: 24\nORVEL: Current palette: 4\n"
              "ORVEL: ------------------------\n\n");
    Orvel_Close(camera);
}

}  // namespace
