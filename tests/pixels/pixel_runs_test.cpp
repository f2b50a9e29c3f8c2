// Runs of camera pixels at every alignment of the source and every length
// round a whole group, against the pixels packed one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixel_runs.h"

namespace {

struct RunCase {
    int offset;  // bytes from a word boundary to the first pixel
    int count;
};

class PixelRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(PixelRunTest, PacksEveryPixelAndNothingBeyond)
{
    const RunCase c = GetParam();
    alignas(4) std::uint8_t source[3 * 40 + 4];
    for (std::size_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint32_t> target(c.count + 1, 0xDEADBEEF);

    pixels::ConvertRun<pixels::Natural>(source + c.offset, target.data(), c.count);

    for (int x = 0; x < c.count; ++x) {
        const std::uint8_t* p = source + c.offset + 3 * x;
        ASSERT_EQ(target[x], std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]) << "pixel " << x;
    }
    EXPECT_EQ(target[c.count], 0xDEADBEEFu);
}

std::vector<RunCase> AllCases()
{
    std::vector<RunCase> cases;
    for (int offset = 0; offset < 4; ++offset) {
        for (const int count : {0, 1, 3, 4, 5, 7, 8, 9, 12, 16, 17, 39, 40})
            cases.push_back({offset, count});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Alignments, PixelRunTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return "offset" + std::to_string(info.param.offset) + "_count" + std::to_string(info.param.count);
});

}  // namespace
