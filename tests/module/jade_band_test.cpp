// The Jade and Onyx band decoders: block syntax, values, sample placement and the
// bounds a corrupt band must keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "jade_decode_fixture.h"

namespace {

// A flat block's sample: 31684 * dc to the nearest 2^15, limited to 255, then scaled
// by the DC field's width.
int FlatSample(int dc, int dcBits) { return std::min(255, (31684 * dc + 16384) >> 15) << (8 - dcBits); }

// The four samples of a row of the worked example's first block.
const std::vector<int> SlopedRow = {125, 124, 123, 122};

// A 16-wide planar band, mode byte 4 (dcBits 8, compression index 0) unless stated.
std::vector<u8> DecodeBand16(const std::vector<u8>& band, u8 mode = 4, int flags = TAVI_FLAG_PLANAR)
{
    JadeWorkTable table(680, mode);
    return DecodeFrame(table, {16, 4}, {16, 4}, {0, 0}, band, flags, int(band.size()));
}

TEST(JadeBandTest, WorkedExampleByteForByte)
{
    const std::vector<u8> band = {0x00, 0x00, 0xA8, 0x00, 0x08, 0x20, 0x80, 0x00, 0x02, 0x08};
    // The same band built from its fields.
    const JadeBandBuilder built =
        JadeBandBuilder(0, 8).Block(128, 2).Code("100").End().Flats(3, 128).Flats(2, 128);
    EXPECT_EQ(built.Bytes(10), band);

    std::vector<u8> expected;
    for (int row = 0; row < 4; ++row) {
        expected.insert(expected.end(), {125, 124, 123, 122});
        expected.insert(expected.end(), 12, 124);
    }
    expected.insert(expected.end(), 32, 124);
    EXPECT_EQ(DecodeBand16(band), expected);
}

struct BlockCase {
    const char* name;
    u8 mode;
    int dcBits;
    std::function<void(JadeBandBuilder&)> block;  // the band's first luma block
    std::vector<int> rows[4];                        // its samples; one row given: all rows alike
};

class JadeBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(JadeBlockTest, FirstBlockSamples)
{
    const BlockCase& c = GetParam();
    JadeBandBuilder band(0, unsigned(c.dcBits));
    c.block(band);
    band.Flats(5, 0);
    const std::vector<u8> frame = DecodeBand16(band.Bytes(64), c.mode);
    for (int r = 0; r < 4; ++r) {
        const std::vector<int>& row = c.rows[r].empty() ? c.rows[0] : c.rows[r];
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(frame[std::size_t(r * 16 + col)], row[std::size_t(col)]) << "row " << r << " column " << col;
    }
}

const BlockCase blockCases[] = {
    {"FlatDc255WithDcBits8", 4, 8, [](JadeBandBuilder& b) { b.Flat(255); }, {{247, 247, 247, 247}}},
    {"ImmediateEndDc255WithDcBits8", 4, 8, [](JadeBandBuilder& b) { b.Block(255, 2).End(); }, {{246, 246, 246, 246}}},
    {"FlatDc63WithDcBits6", 6, 6, [](JadeBandBuilder& b) { b.Flat(63); }, {{244, 244, 244, 244}}},
    {"FlatDc127WithDcBits7", 2, 7, [](JadeBandBuilder& b) { b.Flat(127); }, {{246, 246, 246, 246}}},
    {"FlatDc64WithDcBits8", 4, 8, [](JadeBandBuilder& b) { b.Flat(64); },
     {{FlatSample(64, 8), FlatSample(64, 8), FlatSample(64, 8), FlatSample(64, 8)}}},
    // +127 at position 1: 127 * (42186, 17444, -17444, -42186) across the columns.
    {"ClampsBelowZero", 4, 8, [](JadeBandBuilder& b) { b.Block(0, 7).Escape(0, 7, 127, false).End(); },
     {{163, 67, 0, 0}}},
    {"ClampsAt255", 4, 8, [](JadeBandBuilder& b) { b.Block(255, 7).Escape(0, 7, 127, false).End(); },
     {{255, 255, 178, 83}}},
    {"NegativeEscape", 4, 8, [](JadeBandBuilder& b) { b.Block(255, 7).Escape(0, 7, 127, true).End(); },
     {{83, 178, 255, 255}}},
    // Position 1 read through a level code of run 1.
    {"LevelCodeAtPosition1", 4, 8, [](JadeBandBuilder& b) { b.Block(128, 7).Code("100").End(); }, {SlopedRow}},
    // Position 2 varies down the rows instead.
    {"LevelCodeAtPosition2", 4, 8, [](JadeBandBuilder& b) { b.Block(128, 7).Code("11010").End(); },
     {{125, 125, 125, 125}, {124, 124, 124, 124}, {123, 123, 123, 123}, {122, 122, 122, 122}}},
    // An escape landing on position 0 takes 3 + 4 + 8 + 1 bits and adds nothing.
    {"EscapeAtPosition0AddsNothing", 4, 8,
     [](JadeBandBuilder& b) { b.Block(128, 7).Escape(15, 8, 0xFF, true).Code("100").End(); }, {SlopedRow}},
    // Runs wrap modulo 16: to position 15 (shift 1, 6 bits), then a run of 2 to position 1.
    {"EscapeAndLevelRunsWrap", 4, 8,
     [](JadeBandBuilder& b) { b.Block(128, 7).Escape(14, 6, 0, false).Code("11010").End(); }, {SlopedRow}},
    // A level code landing on position 0 adds 2 * M * 42186 to every sample.
    {"LevelCodeWrapsToPosition0", 4, 8,
     [](JadeBandBuilder& b) { b.Block(128, 7).Escape(14, 6, 0, false).Code("100").End(); }, {{126, 126, 126, 126}}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, JadeBlockTest, ::testing::ValuesIn(blockCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCodeCase {
    const char* bits;
    int run;
    int multiplier;
};

class JadeLevelCodeTest : public ::testing::TestWithParam<LevelCodeCase> {};

// At compression index 0, level 0, block type 7 positions 1-14 have shift 0, so a code
// adds its multiplier times the basis of the position its run reaches: position 1 is
// the horizontal frequency 1, position 2 the vertical one, position 3 vertical 2.
TEST_P(JadeLevelCodeTest, AddsItsMultiplierAtItsRun)
{
    const LevelCodeCase c = GetParam();
    static constexpr int basis[3][4] = {{237, 98, -98, -237}, {237, 98, -98, -237}, {178, -178, -178, 178}};
    JadeBandBuilder band(0, 8);
    band.Block(128, 7).Code(c.bits).End().Flats(5, 0);
    const std::vector<u8> frame = DecodeBand16(band.Bytes(64));
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            // Position 1 varies along the row (times K0 down the column), 2 and 3 down the column.
            const int product = c.run == 1 ? 178 * basis[0][col] : 178 * basis[c.run - 1][r];
            const int expected = std::clamp((31684 * 128 + c.multiplier * product) >> 15, 0, 255);
            EXPECT_EQ(frame[std::size_t(r * 16 + col)], expected) << "row " << r << " column " << col;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, JadeLevelCodeTest,
    ::testing::Values(LevelCodeCase{"100", 1, 1}, LevelCodeCase{"101", 1, -1}, LevelCodeCase{"0100", 1, 2},
                      LevelCodeCase{"0101", 1, -2}, LevelCodeCase{"01100", 1, 3}, LevelCodeCase{"01101", 1, -3},
                      LevelCodeCase{"11010", 2, 1}, LevelCodeCase{"11011", 2, -1}, LevelCodeCase{"01110", 3, 1},
                      LevelCodeCase{"01111", 3, -1}, LevelCodeCase{"110000", 1, 4}, LevelCodeCase{"110001", 1, -4},
                      LevelCodeCase{"110010", 2, 2}, LevelCodeCase{"110011", 2, -2}),
    [](const auto& info) { return "Code" + std::string(info.param.bits); });

// Chroma blocks of a 32-wide band with +1 at position 1 and +2 at position 2, so that
// every sample of a block differs: (r, c) holds (4055552 + P[c] + 2 P[r]) >> 15.
int ChromaModel(int r, int c, int dc)
{
    static constexpr int P[4] = {42186, 17444, -17444, -42186};
    return std::clamp((31684 * dc + P[c] + 2 * P[r]) >> 15, 0, 255);
}

std::vector<u8> ChromaBand()
{
    JadeBandBuilder band(0, 8);
    band.Flats(8, 128);
    for (const unsigned dc : {100u, 120u, 140u, 160u})  // U, V, U, V
        band.Block(dc, 7).Code("100").Code("0100").End();
    return band.Bytes(64);
}

TEST(JadeBandTest, ChromaSamplesLieInLineOrderInBothLayouts)
{
    JadeWorkTable table(680, 4);
    const std::vector<u8> band = ChromaBand();
    const std::vector<u8> planarBytes = DecodeFrame(table, {32, 4}, {32, 4}, {0, 0}, band, 1, 64);
    const std::vector<u8> interleavedBytes = DecodeFrame(table, {32, 4}, {32, 4}, {0, 0}, band, 0, 64);
    const PlanarFrame planar{planarBytes, 32, 4};
    const InterleavedFrame interleaved{interleavedBytes, 32};
    // Line 1 of a block: (0,0) (1,0) (0,1) (1,1) ...; line 2: (3,0) (2,0) (3,1) (2,1) ...
    for (int block = 0; block < 2; ++block)
        for (int i = 0; i < 8; ++i) {
            const int x = 8 * block + i, c = i / 2;
            const int first = i % 2, second = 3 - i % 2;
            EXPECT_EQ(planar.U(x, 0), ChromaModel(first, c, 100 + 40 * block)) << x;
            EXPECT_EQ(planar.U(x, 1), ChromaModel(second, c, 100 + 40 * block)) << x;
            EXPECT_EQ(planar.V(x, 0), ChromaModel(first, c, 120 + 40 * block)) << x;
            EXPECT_EQ(planar.V(x, 1), ChromaModel(second, c, 120 + 40 * block)) << x;
            EXPECT_EQ(interleaved.U(x, 0), planar.U(x, 0)) << x;
            EXPECT_EQ(interleaved.U(x, 1), planar.U(x, 1)) << x;
            EXPECT_EQ(interleaved.V(x, 0), planar.V(x, 0)) << x;
            EXPECT_EQ(interleaved.V(x, 1), planar.V(x, 1)) << x;
        }
}

// Any bit stream is a band: both layouts carry the same samples, every byte of the
// frame is written, and (under the sanitizers) nothing outside it.
class JadeLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(JadeLayoutTest, InterleavedCarriesThePlanarSamples)
{
    const int w = GetParam();
    JadeWorkTable table(690, 4 | 8 * 3);
    const int bandlength = w * 3;
    const std::vector<u8> source = RandomBytes(std::size_t(2 * bandlength), unsigned(w));
    const std::vector<u8> planarBytes = DecodeFrame(table, {w, 8}, {w, 8}, {0, 0}, source, 1, bandlength);
    const std::vector<u8> interleavedBytes = DecodeFrame(table, {w, 8}, {w, 8}, {0, 0}, source, 0, bandlength);
    const PlanarFrame planar{planarBytes, w, 8};
    const InterleavedFrame interleaved{interleavedBytes, w};
    int differing = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < w; ++x) {
            differing += planar.Y(x, y) != interleaved.Y(x, y);
            if (y < 4 && x < w / 2)
                differing += planar.U(x, y) != interleaved.U(x, y) || planar.V(x, y) != interleaved.V(x, y);
        }
    EXPECT_EQ(differing, 0);
    // Random content leaves few samples at the sentinel; a layout that skipped a
    // sample would leave a whole run of them.
    EXPECT_LT(std::count(planarBytes.begin(), planarBytes.end(), Untouched), long(planarBytes.size() / 50));
}

INSTANTIATE_TEST_SUITE_P(Widths, JadeLayoutTest, ::testing::Values(16, 32, 320),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

// ---- Raw Bayer ----

TEST(JadeBayerTest, EveryPixelOfTheFourRowsHasItsBlocksValue)
{
    JadeWorkTable table(680, 4);
    const int greens[4] = {20, 40, 60, 80}, others[4] = {100, 120, 140, 160};
    JadeBandBuilder band(0, 8);
    for (const int dc : greens)
        band.Flat(unsigned(dc));
    for (const int dc : others)
        band.Flat(unsigned(dc));
    const tavi_coord view{40, 6}, offset{4, 1};
    const std::vector<u8> frame = DecodeFrame(table, {32, 4}, view, offset, band.Bytes(64), 8, 64);
    for (int y = 0; y < view.y; ++y)
        for (int x = 0; x < view.x; ++x) {
            const int px = x - offset.x, py = y - offset.y;
            int expected = Untouched;
            if (px >= 0 && px < 32 && py >= 0 && py < 4) {
                // Green where row plus column is even; of the others, rows 0 and 2 take
                // the first block of the 16-column pair, rows 1 and 3 the second.
                const int dc = (px + py) % 2 == 0 ? greens[px / 8] : others[2 * (px / 16) + py % 2];
                expected = FlatSample(dc, 8);
            }
            ASSERT_EQ(frame[std::size_t(y * view.x + x)], expected) << "pixel " << x << "," << y;
        }
}

TEST(JadeBayerTest, BandsStartAtTheOffsetAndFourRowsApart)
{
    // Offset (2, 4) in a view 352 wide: the first pixel at +1410, the next band 1408 later.
    JadeWorkTable table(680, 4);
    std::vector<u8> source = JadeBandBuilder(0, 8).Flats(4, 10).Bytes(32);
    const std::vector<u8> second = JadeBandBuilder(0, 8).Flats(4, 200).Bytes(32);
    source.insert(source.end(), second.begin(), second.end());
    const std::vector<u8> frame = DecodeFrame(table, {16, 8}, {352, 12}, {2, 4}, source, 8, 32);
    EXPECT_EQ(frame[1409], Untouched);
    EXPECT_EQ(frame[1410], FlatSample(10, 8));
    EXPECT_EQ(frame[1410 + 3 * 352 + 15], FlatSample(10, 8));  // the first band's last pixel
    EXPECT_EQ(frame[1410 + 1408], FlatSample(200, 8));
    EXPECT_EQ(frame[1410 + 1408 + 15], FlatSample(200, 8));
    EXPECT_EQ(frame[1410 + 1408 + 16], Untouched);
}

// ---- The frame operation ----

struct FlagsCase {
    int flags;
    int sameAs;  // the flags whose output it must equal
    const char* name;
};

class JadeFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(JadeFlagsTest, BitThreeWinsThenBitZeroChoosesPlanar)
{
    const FlagsCase c = GetParam();
    JadeWorkTable table(680, 4);
    const std::vector<u8> source = RandomBytes(64, 7);
    auto decode = [&](int flags) {
        std::vector<u8> frame(96, Untouched);
        const tavi_coord image{16, 4}, view{16, 4}, offset{0, 0};
        tavix_decompress_Jade(&image, &view, &offset, source.data(), frame.data(), flags, table.data(), 64);
        return frame;
    };
    EXPECT_EQ(decode(c.flags), decode(c.sameAs));
    // The three layouts differ from one another on this band.
    EXPECT_NE(decode(8), decode(1));
    EXPECT_NE(decode(1), decode(0));
}

INSTANTIATE_TEST_SUITE_P(Flags, JadeFlagsTest,
                         ::testing::Values(FlagsCase{9, 8, "NineIsBayer"}, FlagsCase{1, 1 | 2 | 16, "OneIsPlanar"},
                                           FlagsCase{3, 1, "ThreeIsPlanar"}, FlagsCase{0, 2 | 4 | 16, "ZeroIsInterleaved"},
                                           FlagsCase{2, 0, "TwoIsInterleaved"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JadeFrameTest, HeightZeroDecodesNothingAnd240DecodesSixtyBands)
{
    JadeWorkTable table(680, 4);
    constexpr int bandlength = 12;
    std::vector<u8> source;
    for (unsigned n = 0; n < 60; ++n) {
        const std::vector<u8> band = JadeBandBuilder(0, 8).Flats(6, n + 1).Bytes(bandlength);
        source.insert(source.end(), band.begin(), band.end());
    }
    ASSERT_EQ(source.size(), 60u * bandlength);  // the reader may not look past the last band

    const std::vector<u8> none = DecodeFrame(table, {16, 0}, {16, 240}, {0, 0}, source, 1, bandlength);
    EXPECT_EQ(std::count(none.begin(), none.end(), Untouched), long(none.size()));

    const std::vector<u8> frame = DecodeFrame(table, {16, 240}, {16, 240}, {0, 0}, source, 1, bandlength);
    const PlanarFrame planar{frame, 16, 240};
    for (int n = 0; n < 60; ++n) {
        EXPECT_EQ(planar.Y(15, 4 * n + 3), FlatSample(n + 1, 8)) << "band " << n;
        EXPECT_EQ(planar.V(7, 2 * n + 1), FlatSample(n + 1, 8)) << "band " << n;
    }
}

TEST(JadeFrameTest, NullPointersWriteNothing)
{
    JadeWorkTable table(680, 4);
    const std::vector<u8> source(64);
    std::vector<u8> frame(96, Untouched);
    const tavi_coord image{16, 4}, view{16, 4}, offset{0, 0};
    tavix_decompress_Jade(&image, &view, &offset, nullptr, frame.data(), 1, table.data(), 64);
    tavix_decompress_Jade(&image, &view, &offset, source.data(), frame.data(), 1, nullptr, 64);
    tavix_decompress_Jade(&image, &view, &offset, source.data(), nullptr, 1, table.data(), 64);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), Untouched), 96);
}

TEST(JadeFrameTest, OnyxDecodesExactlyAsJade)
{
    JadeWorkTable table(740, 0x18 | 0x40);
    const std::vector<u8> source = RandomBytes(4 * 200, 11);
    for (const int flags : {0, 1, 8})
        EXPECT_EQ(DecodeFrame(table, {64, 16}, {80, 20}, {8, 2}, source, flags, 200, true),
                  DecodeFrame(table, {64, 16}, {80, 20}, {8, 2}, source, flags, 200, false))
            << "flags " << flags;
}

// ---- The bounds a corrupt band keeps ----

TEST(JadeBoundsTest, BandEndingTwoBytesBeforeItsEndDecodesAsIfUnbounded)
{
    JadeWorkTable table(680, 4);
    JadeBandBuilder band(0, 8);
    band.Flats(8, 128);
    for (int block = 0; block < 4; ++block)
        band.Block(90, 7).Escape(0, 7, 100, block % 2).Code("0100").Code("110011").End();
    const std::size_t bandlength = band.UsedBytes() + 2;
    const std::vector<u8> exact = band.Bytes(bandlength);
    ASSERT_EQ(exact.size(), bandlength);
    EXPECT_EQ(DecodeFrame(table, {32, 4}, {32, 4}, {0, 0}, exact, 1, int(bandlength)),
              DecodeFrame(table, {32, 4}, {32, 4}, {0, 0}, band.Bytes(4096, 0xFF), 1, 4096));
}

struct TruncationCase {
    const char* name;
    int flags;
    int keptBytes;  // of the band's bytes; beyond them the reader must see zeros
};

class JadeTruncatedBandTest : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(JadeTruncatedBandTest, ReadsZerosPastTheBandsEnd)
{
    const TruncationCase c = GetParam();
    JadeWorkTable table(680, 4 | 8 * 9);
    const std::vector<u8> band = RandomBytes(400, 5);
    // The band cut short, the next band's bytes (0xFF) following it ...
    std::vector<u8> cut(band.begin(), band.begin() + c.keptBytes);
    cut.resize(800, 0xFF);
    // ... and the same bytes followed by zeros, read without a bound in sight.
    std::vector<u8> zeros(band.begin(), band.begin() + c.keptBytes);
    zeros.resize(800, 0);
    const tavi_coord image{64, 4}, view{64, 4};
    EXPECT_EQ(DecodeFrame(table, image, view, {0, 0}, cut, c.flags, c.keptBytes),
              DecodeFrame(table, image, view, {0, 0}, zeros, c.flags, 800));
    // The band alone, in a buffer of its own length: the sanitizers catch any read past it.
    const std::vector<u8> alone(band.begin(), band.begin() + c.keptBytes);
    DecodeFrame(table, image, view, {0, 0}, alone, c.flags, c.keptBytes);
}

INSTANTIATE_TEST_SUITE_P(Cuts, JadeTruncatedBandTest,
                         ::testing::Values(TruncationCase{"PlanarHalf", 1, 20}, TruncationCase{"InterleavedOneByte", 0, 1},
                                           TruncationCase{"BayerTwoBytes", 8, 2}, TruncationCase{"PlanarNearlyAll", 1, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// Widths that are not a positive multiple of 16 write only inside the picture's
// columns and four rows, in every layout.
struct WidthCase {
    int width;
    int flags;
};

class JadeOddWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(JadeOddWidthTest, WritesOnlyInsideThePicture)
{
    const WidthCase c = GetParam();
    JadeWorkTable table(680, 4);
    const tavi_coord view{64, 8}, offset{8, 2};
    const std::vector<u8> source = RandomBytes(256, unsigned(c.width + 100));
    const std::vector<u8> frame = DecodeFrame(table, {c.width, 4}, view, offset, source, c.flags, 256);
    const int w = std::max(c.width, 0);
    auto inside = [&](std::size_t at) {
        if (c.flags & TAVI_FLAG_BAYER || !(c.flags & TAVI_FLAG_PLANAR)) {
            const int line = int(at) / (c.flags & TAVI_FLAG_BAYER ? 64 : 96);
            const int column = int(at) % (c.flags & TAVI_FLAG_BAYER ? 64 : 96);
            const int from = c.flags & TAVI_FLAG_BAYER ? offset.x : 3 * offset.x / 2;
            const int to = c.flags & TAVI_FLAG_BAYER ? offset.x + w : 3 * (offset.x + w) / 2;
            return line >= 2 && line < 6 && column >= from && column < to;
        }
        if (at < 64 * 8) {
            const int line = int(at) / 64, column = int(at) % 64;
            return line >= 2 && line < 6 && column >= 8 && column < 8 + w;
        }
        const int chroma = int(at - 64 * 8) % (32 * 4);
        const int line = chroma / 32, column = chroma % 32;
        return line >= 1 && line < 3 && column >= 4 && column < 4 + w / 2;
    };
    for (std::size_t at = 0; at < frame.size(); ++at)
        if (!inside(at)) {
            ASSERT_EQ(frame[at], Untouched) << "byte " << at << " written outside the picture";
        }
}

std::vector<WidthCase> OddWidths()
{
    std::vector<WidthCase> cases;
    for (const int flags : {0, 1, 8})
        for (const int width : {24, 40, 8, 12, 4, 3, 0, -16})
            cases.push_back({width, flags});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Widths, JadeOddWidthTest, ::testing::ValuesIn(OddWidths()), [](const auto& info) {
    const int flags = info.param.flags;
    return std::string(flags == 8 ? "Bayer" : flags == 1 ? "Planar" : "Interleaved") +
           (info.param.width < 0 ? "Minus" + std::to_string(-info.param.width) : std::to_string(info.param.width));
});

}  // namespace
