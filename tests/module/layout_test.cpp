// Where a frame's first band lands and how far each band moves on, per layout.
#include <gtest/gtest.h>

#include <vector>

#include "tavi-layout.h"

namespace {

struct LayoutCase {
    const char* name;
    s32 flags;
    bool bayer_family;
    tavi_coord view;
    tavi_coord offset;
    TaviLayout layout;
    long y, u, v;  // offsets from dst; u and v -1 when not used
    s32 y_advance, chroma_advance;
};

// Printing only the name keeps gtest from dumping the raw bytes of the struct in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstBandTargetsTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FirstBandTargetsTest, StartsAndAdvances)
{
    const LayoutCase& c = GetParam();
    // 200000 bytes leaves room past every offset the table expects; the largest is the V start of
    // 128592 in PlanarOddWidth.
    std::vector<u8> frame(200000);
    u8* dst = frame.data();
    const TaviLayout layout = ChooseLayout(c.flags, c.bayer_family);
    // ASSERT rather than EXPECT, because every later check on offsets and advances depends on the
    // layout being right.
    ASSERT_EQ(layout, c.layout);
    BandTargets at = FirstBandTargets(layout, c.view, c.offset, dst);
    EXPECT_EQ(at.y - dst, c.y);
    // A null chroma pointer maps to -1, the table's marker for layouts that write no separate U
    // and V planes.
    EXPECT_EQ(at.u ? at.u - dst : -1, c.u);
    EXPECT_EQ(at.v ? at.v - dst : -1, c.v);
    EXPECT_EQ(at.y_advance, c.y_advance);
    EXPECT_EQ(at.chroma_advance, c.chroma_advance);
}

// 352x288: Y plane 101376 bytes, U and V planes 25344 each.
const LayoutCase layoutCases[] = {
    {"PlanarAtOrigin", 1, false, {352, 288}, {0, 0}, TaviLayout::Planar, 0, 101376, 126720, 1408, 352},
    // 3/2 truncates: the chroma planes start one byte into their line.
    {"PlanarOddColumn", 1, false, {352, 288}, {3, 0}, TaviLayout::Planar, 3, 101377, 126721, 1408, 352},
    // Line 1 puts the chroma start a quarter line on, (1*352)/4 = 88.
    {"PlanarOddLine", 1, false, {352, 288}, {3, 1}, TaviLayout::Planar, 355, 101465, 126809, 1408, 352},
    {"PlanarOddWidth", 1, false, {354, 290}, {5, 3}, TaviLayout::Planar, 1067, 102927, 128592,
     1416, 354},
    // (3 * (1*360 + 3)) / 2 = 544.
    {"InterleavedOddOffset", 0, false, {360, 288}, {3, 1}, TaviLayout::Interleaved, 544, -1, -1, 2160, 0},
    {"InterleavedIgnoresOtherBits", 2, true, {352, 288}, {0, 2}, TaviLayout::Interleaved, 1056, -1, -1, 2112, 0},
    {"BayerBitWinsForJadeAndOnyx", 9, true, {352, 288}, {2, 4}, TaviLayout::Bayer, 1410, -1, -1, 1408, 0},
    {"OpalIgnoresTheBayerBit", 9, false, {352, 288}, {0, 0}, TaviLayout::Planar, 0, 101376, 126720, 1408, 352},
    {"OpalBayerBitAloneIsInterleaved", 8, false, {352, 288}, {0, 0}, TaviLayout::Interleaved, 0, -1, -1, 2112, 0},
};

// Each case's name becomes its test name, so the names in layoutCases must be unique and valid
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Layouts, FirstBandTargetsTest, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandTargetsTest, AdvanceMovesChromaOnlyInThePlanarLayout)
{
    std::vector<u8> buffer(200000);
    u8* frame = buffer.data();
    BandTargets planar = FirstBandTargets(TaviLayout::Planar, {352, 288}, {0, 0}, frame);
    // One Advance moves each planar pointer by its advance from the table: y by 1408 bytes and
    // each chroma pointer by 352.
    planar.Advance();
    EXPECT_EQ(planar.y - frame, 1408);
    EXPECT_EQ(planar.u - frame, 101376 + 352);
    EXPECT_EQ(planar.v - frame, 126720 + 352);

    BandTargets interleaved = FirstBandTargets(TaviLayout::Interleaved, {352, 288}, {0, 0}, frame);
    interleaved.Advance();
    EXPECT_EQ(interleaved.y - frame, 2112);
    // In the interleaved layout the chroma pointers start null, and Advance leaves them null.
    EXPECT_EQ(interleaved.u, nullptr);
    EXPECT_EQ(interleaved.v, nullptr);
}

}  // namespace
