// One Opal block at a time: DC paths, codes, escapes, scan positions, in both layouts.
#include <gtest/gtest.h>

#include <functional>

#include "opal_decode_fixture.h"

namespace {

using Block = std::array<std::array<int, 4>, 4>;

Block Flat(int value)
{
    Block block;
    for (auto& row : block)
        row.fill(value);
    return block;
}

Block Rows(std::array<int, 4> row) { return {row, row, row, row}; }

struct BlockCase {
    const char* name;
    int cameraParam;
    std::function<OpalBandBuilder()> band;  // its first luma block is the one under test
    Block samples;
};

struct LayoutAndCase {
    bool planar;
    BlockCase block;
};

void PrintTo(const LayoutAndCase& c, std::ostream* out)
{
    *out << (c.planar ? "planar " : "interleaved ") << c.block.name;
}

class OpalBlockTest : public OpalDecodeTest, public ::testing::WithParamInterface<LayoutAndCase> {};

TEST_P(OpalBlockTest, FirstLumaBlockDecodesTo)
{
    const auto& [planar, c] = GetParam();
    auto camera = OpenOpal(c.cameraParam);
    const OpalFrame frame = DecodeBand(*camera, c.band(), planar);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(frame.Y(col, r), c.samples[r][col]) << "row " << r << " column " << col;
}

// DC 128 starts every accumulator at 4055552 (123.77).
const BlockCase blockCases[] = {
    // A flat block rounds: (31684 * 200 + 16384) >> 15.
    {"FlatDc200", 0, [] { return OpalBandBuilder(0).Flat(200); }, Flat(193)},
    {"FlatDc300Clamps", 0, [] { return OpalBandBuilder(0).Flat(300); }, Flat(255)},
    {"FlatDc31Rounds", 0, [] { return OpalBandBuilder(6).Flat(31); }, Flat(30)},
    // The coefficient path truncates: a zero-width escape adds nothing, 982204 >> 15 = 29.
    {"Dc31WithCoefficientsTruncates", 0, [] { return OpalBandBuilder(6).Header(31).Escape(0, 0, 0).End(); },
     Flat(29)},
    // DC 256 starts before position 0: the first level lands on it and only bumps acc[15].
    {"Dc256FirstLevelLandsOnPosition0", 0, [] { return OpalBandBuilder(0).Header(256).Code("100").End(); },
     Flat(247)},
    {"Dc256SecondLevelLandsOnPosition1", 99,
     [] { return OpalBandBuilder(0).Header(256).Code("100").Code("100").End(); }, Rows({248, 248, 246, 246})},
    {"Dc256AboveParam99StartsAt0", 100, [] { return OpalBandBuilder(0).Header(256).Code("100").End(); },
     Rows({248, 248, 246, 246})},
    // Level 6, selector 0: position 5 has width 0, so the escape takes exactly 8 bits and
    // the +1 after it lands on position 6 with step 4.
    {"ZeroWidthEscapeTakesEightBits", 0,
     [] { return OpalBandBuilder(6).Header(128).Escape(4, 0, 0).Code("100").End(); }, Rows({125, 118, 128, 121})},
    // From position 14 a run of 3 wraps to position 1 (step 4).
    {"RunWrapsPastPosition15", 0,
     [] { return OpalBandBuilder(6).Header(128).Escape(13, 0, 0).Code("01110").End(); },
     Rows({128, 125, 121, 118})},
    // Level 0, selector 3: 8 magnitude bits, sign bit set: -5 at position 1.
    {"NegativeEscape", 0, [] { return OpalBandBuilder(0).Header(128, 3).Escape(0, 8, 256 + 5).End(); },
     Rows({117, 121, 126, 130})},
    // +-255 at position 1 moves the columns by about +-328 and +-135 around 123.77: the
    // coefficient path clamps below 0 and above 255 in the same block.
    {"CoefficientsClampBothWays", 0, [] { return OpalBandBuilder(0).Header(128, 3).Escape(0, 8, 255).End(); },
     Rows({255, 255, 0, 0})},
    {"NegativeCoefficientsClampBothWays", 0,
     [] { return OpalBandBuilder(0).Header(128, 3).Escape(0, 8, 256 + 255).End(); }, Rows({0, 0, 255, 255})},
    // Level 7, selector 2, position 15: 1 magnitude bit scaled by a step of 32.
    {"EscapeScaledByItsStep", 0, [] { return OpalBandBuilder(7).Header(128, 2).Escape(14, 1, 1).End(); },
     Block{{{133, 101, 146, 114}, {101, 178, 68, 146}, {146, 68, 178, 101}, {114, 146, 101, 133}}}},
    {"Param4DoublesLuma", 4, [] { return OpalBandBuilder(0).Flat(100); }, Flat(194)},
    // A block of one column (coefficients 2 at position 3 and -5 at position 9, level 0,
    // selector 3) whose last sample alone leaves the range: each of 180 escapes landing
    // on position 0 adds 1 to acc[15] only, and row 3's 178 * 47126 = 8388428 (255.99)
    // becomes 8388608, 256, which clamps.
    {"OneColumnBlocksLastSampleClamps", 0,
     [] {
         OpalBandBuilder band(0);
         band.Header(260, 3);
         for (int landing = 0; landing < 180; ++landing)
             band.Escape(15, 9, 0);
         return band.Escape(2, 8, 2).Escape(5, 8, 256 + 5).End();
     },
     Block{{{250, 250, 250, 250}, {255, 255, 255, 255}, {243, 243, 243, 243}, {255, 255, 255, 255}}}},
};

std::vector<LayoutAndCase> BothLayouts()
{
    std::vector<LayoutAndCase> cases;
    for (const bool planar : {true, false})
        for (const BlockCase& c : blockCases)
            cases.push_back({planar, c});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, OpalBlockTest, ::testing::ValuesIn(BothLayouts()), [](const auto& info) {
    return std::string(info.param.planar ? "Planar" : "Interleaved") + info.param.block.name;
});

}  // namespace
