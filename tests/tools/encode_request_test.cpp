// tavi-encode's command line: the raw picture sizes it takes, up to the bounds
// themselves, and the ones it refuses.
#include <gtest/gtest.h>

#include "encode-request.h"

namespace {

// One value of --size and whether the parser must take it.
struct SizeCase {
    const char* name;
    const char* size;  // the value of --size
    bool taken;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name << " (" << c.size << ")"; }

class EncodeSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Parses only --size with the two files. A refused size must give exactly the bad-value message
// quoting the text, with status 2. A taken size must print back as the same WxH text, so width and
// height were read in that order and neither was clamped.
TEST_P(EncodeSizeTest, TakesSizesWithinTheBoundsAndRefusesTheRest)
{
    const SizeCase& c = GetParam();
    const auto parsed = tools::ParseEncodeArguments({"--size", c.size, "in.yuv", "out.raw"});
    if (!c.taken) {
        ASSERT_TRUE(std::holds_alternative<tools::Refusal>(parsed));
        EXPECT_EQ(std::get<tools::Refusal>(parsed).message,
                  "tavi-encode: bad value \"" + std::string(c.size) + "\" for --size");
        EXPECT_EQ(std::get<tools::Refusal>(parsed).status, 2);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tools::EncodeRequest>(parsed)) << std::get<tools::Refusal>(parsed).message;
    const tools::EncodeRequest& request = std::get<tools::EncodeRequest>(parsed);
    EXPECT_EQ(std::to_string(request.width) + "x" + std::to_string(request.height), c.size);
}

// Pictures are 2 to 8192 samples wide and 1 to 8192 high.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodeSizeTest,
                         ::testing::Values(SizeCase{"Smallest", "2x1", true}, SizeCase{"Largest", "8192x8192", true},
                                           SizeCase{"Widest", "8192x1", true}, SizeCase{"Tallest", "2x8192", true},
                                           SizeCase{"OneWide", "1x8", false}, SizeCase{"NoLines", "16x0", false},
                                           SizeCase{"PastTheWidth", "8193x8", false},
                                           SizeCase{"PastTheHeight", "16x8193", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
