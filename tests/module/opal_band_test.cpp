// Whole Opal bands and frames: where the samples go, the byte budget, the repair of
// each band's last V block, and the frame loop.
#include <gtest/gtest.h>

#include <functional>

#include "opal_decode_fixture.h"
#include "tavi-opal.h"

namespace {

class OpalBandLayoutTest : public OpalDecodeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpalBandLayoutTest, PlacesLumaAndBothChromaLines)
{
    OpalBandBuilder band(0);
    band.Flat(10).Flat(20).Flats(86, 30);
    // First U block: +8 at position 2 makes its four rows 134, 128, 119, 113.
    band.Header(128, 3).Escape(1, 8, 8).End().Flat(60);
    for (int pair = 1; pair < 22; ++pair)
        band.Flat(70).Flat(80);
    auto camera = OpenOpal(0);
    const OpalFrame frame = DecodeBand(*camera, band, GetParam());

    for (int line = 0; line < 4; ++line)
        for (int x = 0; x < 352; ++x)
            ASSERT_EQ(frame.Y(x, line), FlatSample(x < 4 ? 10 : x < 8 ? 20 : 30)) << x << "," << line;
    // The first chroma line pairs block rows 0 and 1, the second rows 3 and 2.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(frame.U(x, 0), x % 2 ? 128 : 134) << x;
        EXPECT_EQ(frame.U(x, 1), x % 2 ? 119 : 113) << x;
        EXPECT_EQ(frame.V(x, 0), FlatSample(60));
        EXPECT_EQ(frame.V(x, 1), FlatSample(60));
    }
    for (int x = 8; x < 176; ++x)
        for (int n = 0; n < 2; ++n) {
            ASSERT_EQ(frame.U(x, n), FlatSample(70)) << x;
            ASSERT_EQ(frame.V(x, n), FlatSample(80)) << x;
        }
    EXPECT_EQ(std::count(frame.bytes.begin(), frame.bytes.end(), Untouched), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OpalBandLayoutTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Planar" : "Interleaved"); });

// Every block takes 64 bits: a header, three escapes that land on position 0 (17 bits
// each, no coefficient) and the end of block; the first block 48 bits more (16 level
// codes). The reader holds up to 3 bytes it has not used, and the next byte to fetch
// reaches the budget end exactly at the start of a code of luma block 64 (528 bytes) or
// 86 (704): testing for "beyond" instead of "at or beyond" would decode one more block.
struct BudgetCase {
    int cameraParam;
    int budget;
    int lumaBlocks;
};

void PrintTo(const BudgetCase& c, std::ostream* out)
{
    *out << "camera param " << c.cameraParam << ", " << c.budget << "-byte budget, " << c.lumaBlocks << " luma blocks";
}

class OpalBudgetTest : public OpalDecodeTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(OpalBudgetTest, EndsTheBandAndLeavesTheRestUntouched)
{
    const BudgetCase c = GetParam();
    OpalBandBuilder band(0);
    band.Header(128);
    for (int code = 0; code < 16; ++code)
        band.Code("100");
    for (int block = 0; block < 132; ++block) {
        if (block > 0)
            band.Header(128);
        band.Escape(15, 9, 0).Escape(15, 9, 0).Escape(15, 9, 0).End();
    }
    // Exactly the bytes the decoder may read: the budget and 2 more.
    std::vector<u8> source = band.Bytes(0);
    source.resize(std::size_t(c.budget + 2));

    auto camera = OpenOpal(c.cameraParam);
    OpalFrame frame(true, 4, Untouched);
    camera->Decompress({352, 4}, {352, 4}, {0, 0}, source.data(), frame.bytes.data(), 1, c.budget + 2);
    for (int block = 0; block < 88; ++block)
        EXPECT_EQ(frame.Y(4 * block, 0) != Untouched, block < c.lumaBlocks) << block;
    EXPECT_EQ(std::count(frame.bytes.begin() + 1408, frame.bytes.end(), Untouched), 704);
}

INSTANTIATE_TEST_SUITE_P(Budgets, OpalBudgetTest,
                         ::testing::Values(BudgetCase{4, 528, 64}, BudgetCase{-5, 528, 64}, BudgetCase{5, 704, 86},
                                           BudgetCase{100, 704, 86}),
                         [](const auto& info) {
                             const int param = info.param.cameraParam;
                             return (param < 0 ? "ParamMinus" : "Param") + std::to_string(param < 0 ? -param : param);
                         });

// The chroma pass dequantises with the level that the band's luma level maps to. Three
// chroma blocks with DC 128 hold one +1 each: under selector 1 at position 3, and under
// selector 2 at positions 1 and 3. ProbeSteps[level] are their steps at each quantiser
// level; no two levels share all three.
constexpr int ProbeSteps[8][3] = {{1, 1, 1}, {2, 1, 1}, {2, 2, 2}, {8, 2, 2},
                                  {8, 2, 4}, {16, 4, 4}, {16, 4, 8}, {16, 8, 8}};

struct ChromaLevelCase {
    unsigned lumaLevel;
    int chromaLevel;
};

void PrintTo(const ChromaLevelCase& c, std::ostream* out)
{
    *out << "luma level " << c.lumaLevel << " decodes chroma at level " << c.chromaLevel;
}

class OpalChromaLevelTest : public OpalDecodeTest, public ::testing::WithParamInterface<ChromaLevelCase> {};

TEST_P(OpalChromaLevelTest, ChromaBlocksUseTheMappedLevel)
{
    const ChromaLevelCase c = GetParam();
    OpalBandBuilder band(c.lumaLevel);
    band.Flats(88, 100);
    band.Header(128, 1).Code("01110").End();  // U: run 3 lands on position 3 (u 2, v 0)
    band.Header(128, 2).Code("100").End();    // V: position 1 (u 0, v 1)
    band.Header(128, 2).Code("01110").End();  // U: position 3
    auto camera = OpenOpal(0);
    const OpalFrame frame = DecodeBand(*camera, band);

    const int* steps = ProbeSteps[c.chromaLevel];
    // 31684 * 128 plus the step times the basis product 178 * 178 (rows 0 and 3) or
    // -178 * 178 (rows 1 and 2) at position 3, and 178 * (237, 98, -98, -237) by column
    // at position 1. A chroma line alternates rows 0 and 1, the second line rows 3 and 2.
    const auto sample = [](int step, int product) { return (4055552 + step * product) >> 15; };
    const int columnProducts[4] = {42186, 17444, -17444, -42186};
    for (int n = 0; n < 2; ++n)
        for (int x = 0; x < 8; ++x) {
            const int rowProduct = x % 2 ? -31684 : 31684;
            EXPECT_EQ(frame.U(x, n), sample(steps[0], rowProduct)) << "U " << x << "," << n;
            EXPECT_EQ(frame.V(x, n), sample(steps[1], columnProducts[x / 2])) << "V " << x << "," << n;
            EXPECT_EQ(frame.U(8 + x, n), sample(steps[2], rowProduct)) << "U " << 8 + x << "," << n;
        }
}

// Luma level 0 keeps level 0; 1 to 7 become 3, 4, 5, 6, 6, 7, 7.
INSTANTIATE_TEST_SUITE_P(LumaLevels, OpalChromaLevelTest,
                         ::testing::Values(ChromaLevelCase{0, 0}, ChromaLevelCase{1, 3}, ChromaLevelCase{2, 4},
                                           ChromaLevelCase{3, 5}, ChromaLevelCase{4, 6}, ChromaLevelCase{5, 6},
                                           ChromaLevelCase{6, 7}, ChromaLevelCase{7, 7}),
                         [](const auto& info) { return "Luma" + std::to_string(info.param.lumaLevel); });

// A band whose last V block (chroma block 44, V samples 168-175) has the given DC.
OpalBandBuilder BandEndingWith(unsigned lastV)
{
    OpalBandBuilder band(0);
    band.Flats(88, 100).Flats(43, 100).Flat(lastV);
    return band;
}

struct RepairCase {
    const char* name;
    int cameraParam;
    int previousLastV;  // the same band's last V block one frame earlier; -1 for none
    unsigned lastV;
    int samples;
};

void PrintTo(const RepairCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpalRepairTest : public OpalDecodeTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(OpalRepairTest, DarkFlatLastVBlockTakesTheSavedOne)
{
    const RepairCase& c = GetParam();
    auto camera = OpenOpal(c.cameraParam);
    OpalFrame frame(true, 4, Untouched);
    if (c.previousLastV >= 0)
        Decode(*camera, {BandEndingWith(unsigned(c.previousLastV))}, frame);
    Decode(*camera, {BandEndingWith(c.lastV)}, frame);
    for (int x = 168; x < 176; ++x) {
        EXPECT_EQ(frame.V(x, 0), c.samples) << x;
        EXPECT_EQ(frame.V(x, 1), c.samples) << x;
    }
    EXPECT_EQ(frame.V(167, 0), 97);
}

// A flat DC of 66 gives exactly 64 * 2^15, which is not dark; 65 gives 63.
const RepairCase repairCases[] = {
    {"RightAfterInitMidGrey", 0, -1, 10, 128},
    {"PreviousFramesBlock", 0, 200, 10, 193},
    {"ExactlyTheLimitIsStored", 0, 66, 10, 64},
    {"BelowTheLimitIsNotStored", 99, 65, 10, 128},
    {"BrightBlockStays", 0, 200, 150, 145},
    {"NoRepairAboveParam99", 100, 200, 10, 10},
};

INSTANTIATE_TEST_SUITE_P(LastVBlocks, OpalRepairTest, ::testing::ValuesIn(repairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpalDecodeTest, Param4DoublesLumaOnly)
{
    auto camera = OpenOpal(4);
    OpalBandBuilder band(0);
    band.Flats(88 + 44, 100);
    const OpalFrame frame = DecodeBand(*camera, band);
    EXPECT_EQ(frame.Y(351, 3), 194);
    EXPECT_EQ(frame.U(0, 0), 97);
    EXPECT_EQ(frame.V(175, 1), 97);
}

TEST_F(OpalDecodeTest, EachBandRemembersItsOwnBlock)
{
    auto camera = OpenOpal(0);
    OpalFrame frame(true, 8, Untouched);
    Decode(*camera, {BandEndingWith(200), BandEndingWith(100)}, frame);
    Decode(*camera, {BandEndingWith(10), BandEndingWith(10)}, frame);
    EXPECT_EQ(frame.V(170, 0), 193);
    EXPECT_EQ(frame.V(170, 2), 97);
    // A fresh init forgets them.
    camera = OpenOpal(0);
    Decode(*camera, {BandEndingWith(10), BandEndingWith(10)}, frame);
    EXPECT_EQ(frame.V(170, 0), 128);
    EXPECT_EQ(frame.V(170, 3), 128);
}

TEST_F(OpalDecodeTest, FrameLoopDecodesWholeBandsUpTo72)
{
    auto camera = OpenOpal(0);
    const std::vector<u8> zeros(80 * 704, 0);  // every block flat black
    const struct {
        int imageLines;
        int decodedLines;
    } cases[] = {{0, 0}, {1, 4}, {6, 8}, {288, 288}, {292, 288}};
    for (const auto& c : cases) {
        OpalFrame frame(true, 296, Untouched);
        camera->Decompress({352, c.imageLines}, {352, 296}, {0, 0}, zeros.data(), frame.bytes.data(), 1, 704);
        for (int line = 0; line < 296; ++line)
            ASSERT_EQ(frame.Y(line % 352, line) == 0, line < c.decodedLines) << c.imageLines << ": " << line;
        EXPECT_EQ(frame.U(100, c.decodedLines / 2 - 1), c.decodedLines ? 0 : Untouched);
        EXPECT_EQ(frame.U(100, c.decodedLines / 2), Untouched) << c.imageLines;
    }
}

// A corrupt band that runs into its byte budget, exactly budget + 2 bytes long: `blocks`
// blocks of random headers and level codes that end, then random bits in which every
// other bit is set. Those never hold the end-of-block code 00, so the block that starts
// there goes on with codes and escapes until the budget stops it.
std::vector<u8> BandRunningIntoItsBudget(const std::function<u8()>& random, int blocks, int budget)
{
    std::vector<const char*> levelCodes;
    for (const opal::Code& code : opal::Codes)
        if (code.kind == opal::CodeLevel)
            levelCodes.push_back(code.bits);
    OpalBandBuilder band(random() % 8);
    for (int block = 0; block < blocks; ++block) {
        const unsigned selector = random() % 4;
        const unsigned dcHighBit = random() % 2 * 256u;
        band.Header(dcHighBit + random(), selector);
        for (int code = random() % 4; code > 0; --code)
            band.Code(levelCodes[random() % levelCodes.size()]);
        band.End();
    }
    EXPECT_LT(band.BitCount(), std::size_t(8 * budget)) << "the blocks that end must fit in the budget";
    while (band.BitCount() < std::size_t(8 * (budget + 2)))
        band.Field(random() | 0x55u, 8);
    std::vector<u8> bytes = band.Bytes(0);
    bytes.resize(std::size_t(budget + 2));
    return bytes;
}

// The decoder reads no more than the budget and 2 bytes (the source ends there; the
// sanitizer build catches a read past it) and writes only its band's lines.
TEST_F(OpalDecodeTest, CorruptBandsStayInsideTheirBytesAndLines)
{
    std::uint32_t state = 12345;
    const std::function<u8()> random = [&state] {
        state = state * 1664525u + 1013904223u;
        return u8(state >> 24);
    };
    for (const int cameraParam : {0, 4, 100}) {
        auto camera = OpenOpal(cameraParam);
        const int budget = cameraParam <= 4 ? 528 : 704;
        for (int trial = 0; trial < 40; ++trial) {
            // The budget runs out in a random block of either pass.
            const std::vector<u8> source = BandRunningIntoItsBudget(random, random() % 132, budget);
            const bool planar = trial % 2 == 0;
            OpalFrame frame(planar, 12, Untouched);
            camera->Decompress({352, 4}, {352, 12}, {0, 4}, source.data(), frame.bytes.data(), planar ? 1 : 0,
                               budget + 2);
            for (const int line : {0, 1, 2, 3, 8, 9, 10, 11})
                for (int x = 0; x < 352; ++x)
                    ASSERT_EQ(frame.Y(x, line), Untouched) << trial << ": " << x << "," << line;
            for (const int n : {0, 1, 4, 5})
                for (int x = 0; x < 176; ++x) {
                    ASSERT_EQ(frame.U(x, n), Untouched) << trial << ": " << x << "," << n;
                    ASSERT_EQ(frame.V(x, n), Untouched) << trial << ": " << x << "," << n;
                }
            // The budget ended the band: its last V block was never written.
            for (int x = 168; x < 176; ++x)
                ASSERT_EQ(frame.V(x, 3), Untouched) << trial << ": " << x;
        }
    }
}

TEST_F(OpalDecodeTest, NullArgumentsWriteNothing)
{
    auto camera = OpenOpal(0);
    const std::vector<u8> zeros(1024, 0);
    OpalFrame frame(true, 4, Untouched);
    const tavi_coord image{352, 4}, view{352, 4}, offset{0, 0};
    tavix_decompress_Opal(&image, &view, &offset, nullptr, frame.bytes.data(), 1, camera->WorkTable().data(), 704);
    tavix_decompress_Opal(&image, &view, &offset, zeros.data(), nullptr, 1, camera->WorkTable().data(), 704);
    tavix_decompress_Opal(&image, &view, &offset, zeros.data(), frame.bytes.data(), 1, nullptr, 704);
    EXPECT_EQ(std::count(frame.bytes.begin(), frame.bytes.end(), Untouched), std::ptrdiff_t(frame.bytes.size()));
}

}  // namespace
