// A webcam's picture of another size brought to the program's 320x240.
#include <gtest/gtest.h>

#include <vector>

#include "picture_fit.h"

namespace {

struct FitCase {
    const char* name;
    std::uint32_t width, height;  // the webcam's
    std::uint32_t padding;        // bytes past each line
    // Where output pixels (0,0), (319,0) and (319,239) come from.
    std::uint32_t x0, y0, x1, y1;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureFitTest : public ::testing::TestWithParam<FitCase> {};

// Each source pixel holds its own column and line (x | y << 11), so each output pixel
// says where it was taken from.
TEST_P(PictureFitTest, TakesTheCentredPartOfTheSameShape)
{
    const FitCase& c = GetParam();
    const std::size_t line = c.width * 3 + c.padding;
    std::vector<std::uint8_t> source(line * c.height, 0xEE);
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            std::uint8_t* p = source.data() + y * line + x * 3;
            const std::uint32_t place = x | y << 11;
            p[0] = static_cast<std::uint8_t>(place), p[1] = static_cast<std::uint8_t>(place >> 8),
            p[2] = static_cast<std::uint8_t>(place >> 16);
        }
    }
    std::vector<std::uint8_t> out;
    sim::FitPicture(source.data(), c.width, c.height, line, out, 320, 240);
    ASSERT_EQ(out.size(), 320u * 240 * 3);
    const auto from = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = out.data() + (std::size_t(y) * 320 + x) * 3;
        const std::uint32_t place = p[0] | p[1] << 8 | p[2] << 16;
        return std::pair<std::uint32_t, std::uint32_t>{place & 0x7FF, place >> 11};
    };
    EXPECT_EQ(from(0, 0), (std::pair<std::uint32_t, std::uint32_t>{c.x0, c.y0}));
    EXPECT_EQ(from(319, 239), (std::pair<std::uint32_t, std::uint32_t>{c.x1, c.y1}));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureFitTest,
    ::testing::Values(FitCase{"SameSize", 320, 240, 0, 0, 0, 319, 239},
                      FitCase{"TwiceAsLargeIsReduced", 640, 480, 0, 0, 0, 638, 478},
                      // 352x288 is taller than 4:3: 352x264 of it, from line 12.
                      FitCase{"TallerIsCroppedTopAndBottom", 352, 288, 0, 0, 12, 350, 274},
                      // 1280x720 is wider: 960x720 of it, from column 160.
                      FitCase{"WiderIsCroppedLeftAndRight", 1280, 720, 0, 160, 0, 1117, 717},
                      FitCase{"SmallerIsEnlarged", 160, 120, 0, 0, 0, 159, 119},
                      FitCase{"LinesWithPadding", 320, 240, 16, 0, 0, 319, 239}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
