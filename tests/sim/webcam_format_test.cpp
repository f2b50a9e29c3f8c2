// What a webcam answers when asked for RGB24 frames: the answers whose frames the
// virtual camera can read and fit, and those it refuses before reading a frame.
#include <gtest/gtest.h>

#include "webcam_format.h"

namespace {

namespace v = sim::v4l2;

// Fields copied into a pix_format; `frameBytes` is the frame size UsableRgbFormat should state, or
// 0 when it should refuse.
struct FormatCase {
    const char* name;
    std::uint32_t pixelformat, width, height, bytesPerLine, sizeImage;
    std::uint32_t frameBytes;  // 0: refused
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class WebcamFormatTest : public ::testing::TestWithParam<FormatCase> {};

// A refused answer only has to give no geometry; an accepted one must keep width, height and line
// length exactly as the webcam gave them.
TEST_P(WebcamFormatTest, TakesWholeLinesOnlyAndStatesTheFrame)
{
    const FormatCase& c = GetParam();
    v::pix_format pix{};
    pix.pixelformat = c.pixelformat;
    pix.width = c.width;
    pix.height = c.height;
    pix.bytesperline = c.bytesPerLine;
    pix.sizeimage = c.sizeImage;
    const auto geometry = sim::UsableRgbFormat(pix);
    if (c.frameBytes == 0) {
        EXPECT_FALSE(geometry.has_value());
        return;
    }
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->width, c.width);
    EXPECT_EQ(geometry->height, c.height);
    EXPECT_EQ(geometry->bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(geometry->frameBytes, c.frameBytes);
}

// Worked numbers: 640 RGB24 pixels take 1920 bytes, and 1920 × 480 = 921600; with sizeimage 0 the
// padded frame is 2048 × 480 = 983040; 300000 is kept over 960 × 240 = 230400; 1919 and 640 are
// under 1920. In 32 bits 0x55555556 × 3 = 0x100000002 becomes 2, and 0x10000 lines of 0x10000
// bytes make 2^32, which becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, WebcamFormatTest,
    ::testing::Values(FormatCase{"WholeLines", v::kPixelRgb24, 640, 480, 1920, 921600, 921600},
                      FormatCase{"PaddedLines", v::kPixelRgb24, 640, 480, 2048, 0, 2048 * 480},
                      FormatCase{"FrameLargerThanItsLines", v::kPixelRgb24, 320, 240, 960, 300000, 300000},
                      FormatCase{"LineOneByteShort", v::kPixelRgb24, 640, 480, 1919, 921600, 0},
                      FormatCase{"LineOfOneByteAPixel", v::kPixelRgb24, 640, 480, 640, 921600, 0},
                      FormatCase{"NoWidth", v::kPixelRgb24, 0, 480, 1920, 921600, 0},
                      FormatCase{"NoHeight", v::kPixelRgb24, 640, 0, 1920, 921600, 0},
                      FormatCase{"NotRgb24", v::kPixelYuyv, 640, 480, 1920, 921600, 0},
                      // Sizes whose 32-bit products wrap into small ones.
                      FormatCase{"WidthWhoseLineWraps", v::kPixelRgb24, 0x55555556, 1, 4, 4, 0},
                      FormatCase{"FrameThatWraps", v::kPixelRgb24, 0x5556, 0x10000, 0x10000, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
