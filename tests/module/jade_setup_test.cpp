// The Jade and Onyx set-up: the mode byte, the per-camera table and the ROM tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "capture.h"

#include "jade_table_fixture.h"
#include "tavi-jade-rom.h"

namespace {

// One mode-byte case: the camera type and mode byte passed to set-up, with the DC bit count and
// the ROM compression index they are expected to select; name becomes the test's suffix.
struct ModeCase {
    const char* name;
    int type;
    u8 mode;
    int dcBits;
    int compressionIndex;
};

// The shift of zigzag position l (1-15) in a ROM word.
u32 ShiftOf(u32 word, int l)
{
    // Maps zigzag position l to the 3-bit group of the word it reads: positions 1-2 read group 5
    // (bits 15-17) and positions 13-15 read group 0, so the shifts run from the word's top digit
    // down to its bottom one.
    static constexpr int digit[16] = {0, 5, 5, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 1, 1, 0};
    // Shifting right by three per group and masking 7 picks one octal digit; for the word 0567777,
    // l = 1 gives 5 and l = 15 gives 7.
    return word >> (3 * digit[l]) & 7;
}

class JadeModeByteTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(JadeModeByteTest, HeaderAndSliceFollowTheModeByte)
{
    const ModeCase c = GetParam();
    const JadeWorkTable table(c.type, c.mode);
    // The header fields all follow dcBits: for 6 bits the pad is 2, the scale shift 13 and the
    // mask 63.
    EXPECT_EQ(table->dcBits, c.dcBits);
    EXPECT_EQ(table->padBits, 8 - c.dcBits);
    EXPECT_EQ(table->scaleShift, 7 + c.dcBits);
    EXPECT_EQ(table->dcMask, (1 << c.dcBits) - 1);
    // Types from 720 up read the Onyx ROM, the same split the fixture uses to choose the Onyx
    // set-up.
    const bool onyx = c.type >= 720;
    const auto& slice = onyx ? OnyxRomTable[c.compressionIndex] : JadeRomTable[c.compressionIndex];
    // Covers every pass, level and block type, and positions 1-15 only; position 0 does not come
    // from the ROM word and is checked on its own further down.
    for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 16; ++q)
            for (int k = 0; k < 8; ++k)
                for (int l = 1; l < 16; ++l) {
                    const u32 g = ShiftOf(slice[p][q][k], l);
                    const jade_escape& escape = table->escapeTable[p][q][k][l];
                    ASSERT_EQ(escape[escShift], g) << p << q << k << l;
                    // Escape bits are the block type minus the shift, e.g. block type 7 with shift
                    // 2 gives 5; the ROM test below keeps every shift at or under k, so this never
                    // goes negative.
                    ASSERT_EQ(escape[escBits], k - int(g)) << p << q << k << l;
                    // Value code 5 stands for -2, so its level byte is 128 - (2 << shift); shift 3
                    // gives 112.
                    ASSERT_EQ(table->levelTable[p][q][k][5][l], u8(-2 * (1 << g) + 128)) << p << q << k << l;
                }
}

// Type 680 alone yields 6, 7 or 8 DC bits across these cases, so the DC width is taken from the
// mode byte rather than from the type.
INSTANTIATE_TEST_SUITE_P(
    Modes, JadeModeByteTest,
    ::testing::Values(ModeCase{"Jade6", 680, 6, 6, 0}, ModeCase{"Jade2", 680, 2, 7, 0},
                      ModeCase{"Jade4", 675, 4, 8, 0}, ModeCase{"Jade127", 690, 127, 6, 15},
                      ModeCase{"Jade59", 680, 59, 7, 7},
                      // A Jade byte of 128 or more gets the coarsest slice, 15.
                      ModeCase{"Jade128", 680, 128, 6, 15}, ModeCase{"Jade204", 680, 204, 8, 15},
                      ModeCase{"Onyx255", 720, 255, 6, 7}, ModeCase{"Onyx8", 730, 8, 7, 0},
                      ModeCase{"Onyx16", 740, 16, 8, 0}, ModeCase{"Onyx100", 750, 100, 6, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JadeTableTest, DcProductAndSignMagnitudeValues)
{
    const JadeWorkTable table(680, 4);
    EXPECT_EQ(table->dcFlatTable[0], 0);
    EXPECT_EQ(table->dcFlatTable[1], 1 << 15);
    EXPECT_EQ(table->dcFlatTable[128], 124 << 15);
    EXPECT_EQ(table->dcFlatTable[255], 247 << 15);
    // -4055552 further down is -128 times 31684, the value dcTable[1] holds here.
    EXPECT_EQ(table->dcTable[255], 8079420);
    EXPECT_EQ(table->dcTable[1], 31684);
    // Row 128 is the signed zero of mulTable, so every product in it is 0; rows below it give
    // negative products and rows above it positive ones, e.g. row 255 gives 127 times the factor.
    for (const s32 product : table->mulTable[128])
        EXPECT_EQ(product, 0);
    EXPECT_EQ(table->mulTable[0][4], -4055552);
    EXPECT_EQ(table->mulTable[255][6], 127 * 56169);
    EXPECT_EQ(table->mulTable[129][11], -9604);
    for (const s8 value : table->signMagTable[0])
        EXPECT_EQ(value, 0);
    // A row number n puts the sign at bit n with the magnitude in the bits below it: 13 is 1101 in
    // binary, so row 3 reads sign set and magnitude 5.
    EXPECT_EQ(table->signMagTable[3][13], -5);
    EXPECT_EQ(u8(table->signMagTable[3][13]), 251);
    EXPECT_EQ(table->signMagTable[3][5 + 64], 5);  // bits above the sign are ignored
    EXPECT_EQ(table->signMagTable[7][255], -127);
    EXPECT_EQ(table->signMagTable[7][127], 127);
    EXPECT_EQ(table->signMagTable[1][2], 0);  // a negative zero
}

// Two mode bytes of the same type give the same flat-DC table byte for byte, so the table holds no
// term that depends on dcBits.
TEST(JadeTableTest, DcFlatTableDoesNotDependOnDcBits)
{
    const JadeWorkTable six(680, 6), eight(680, 4);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(six->dcFlatTable[i], eight->dcFlatTable[i]) << i;
}

TEST(JadeTableTest, PositionZeroHasShiftOneAndEightEscapeBits)
{
    // Value codes 0-3 stand for +1 to +4 and codes 4-7 for -1 to -4; at position 0 the level byte
    // is 128 + 2 * multiplier, e.g. -4 gives 120.
    static constexpr int multipliers[8] = {1, 2, 3, 4, -1, -2, -3, -4};
    const JadeWorkTable table(680, 127);
    for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 16; ++q)
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(table->escapeTable[p][q][k][0][escBits], 8);
                EXPECT_EQ(table->escapeTable[p][q][k][0][escShift], 1);
                for (int v = 0; v < 8; ++v)
                    ASSERT_EQ(table->levelTable[p][q][k][v][0], u8(2 * multipliers[v] + 128));
            }
}

TEST(JadeTableTest, LevelBytesOfShiftSevenWrap)
{
    // Jade index 15, pass 0, level 14, block type 7 is 567777: position 15 has shift 7.
    const JadeWorkTable table(680, 120);
    ASSERT_EQ(table->escapeTable[0][14][7][15][escShift], 7);
    // The level byte is 128 plus the multiplier shifted by the position's shift, kept to eight
    // bits: +1 at shift 7 is 256, which wraps to 0, and +2 is 384, which wraps to 128.
    EXPECT_EQ(table->levelTable[0][14][7][0][15], 0);    // +1: -128
    EXPECT_EQ(table->levelTable[0][14][7][1][15], 128);  // +2: 0
    EXPECT_EQ(table->levelTable[0][14][7][4][15], 0);    // -1: -128
    EXPECT_EQ(table->levelTable[0][14][7][0][1], 128 + 32);  // shift 5
}

TEST(JadeTableTest, TypesOutsideTheFamiliesLeaveTheTableAlone)
{
    for (const int type : {700, 645, 646, 0, -680}) {
        // Default construction skips set-up, so the buffer still holds only the fresh-table byte
        // when the common init runs on it.
        JadeWorkTable table;
        const u8 modeBytes[3] = {0, 0, 4};
        // The mode byte sits third in the three-byte array, as the fixture passes it.
        tavi_init_decompress_common(type, modeBytes, table.data());
        for (std::size_t at = 0; at < table.bytes.size(); ++at)
            ASSERT_EQ(table.bytes[at], host::FreshTableByte) << type << " changed byte " << at;
    }
}

TEST(JadeTableTest, InitWritesOnlyTheTableAndIgnoresCameraParam)
{
    const JadeWorkTable plain(680, 13, 0), other(680, 13, 12345);
    EXPECT_EQ(plain.bytes, other.bytes);
    // Every byte past sizeof(jade_table) stays fresh, so set-up writes nothing beyond the table
    // itself.
    for (std::size_t at = sizeof(jade_table); at < plain.bytes.size(); ++at)
        ASSERT_EQ(plain.bytes[at], host::FreshTableByte) << at;
    const JadeWorkTable onyx(720, 13, 0), onyxOther(720, 13, -1);
    EXPECT_EQ(onyx.bytes, onyxOther.bytes);
}

// ---- The ROM tables ----

template <typename Visit>
void ForEveryRomWord(Visit visit)
{
    // Hands each ROM word to visit together with its family name and its index, pass, level and
    // block type, so a failure can name the word.
    for (int i = 0; i < JadeCompressionIndexes; ++i)
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 16; ++q)
                for (int k = 0; k < 8; ++k)
                    visit("Jade", i, p, q, k, JadeRomTable[i][p][q][k]);
    for (int i = 0; i < OnyxCompressionIndexes; ++i)
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 16; ++q)
                for (int k = 0; k < 8; ++k)
                    visit("Onyx", i, p, q, k, OnyxRomTable[i][p][q][k]);
}

TEST(JadeRomTest, EveryWordKeepsTheStatedProperties)
{
    ForEveryRomWord([](const char* family, int i, int p, int q, int k, u32 word) {
        const std::string where = std::string(family) + " [" + std::to_string(i) + "][" + std::to_string(p) +
                                  "][" + std::to_string(q) + "][" + std::to_string(k) + "]";
        // Six 3-bit groups fill 18 bits, so any higher bit would lie outside every position's
        // shift.
        ASSERT_LT(word, 1u << 18) << where;
        // Block types 0 and 1 and level 15 carry no shifts at all.
        if (k < 2 || q == 15) {
            ASSERT_EQ(word, 0u) << where;
        }
        u32 previous = 0;
        // Groups are read from group 5, used for position 1, down to group 0, so the shifts must
        // never fall and must never pass k; 0567777 reads 5, 6, 7, 7, 7, 7.
        for (int group = 5; group >= 0; --group) {
            const u32 digit = word >> (3 * group) & 7;
            ASSERT_LE(digit, u32(k)) << where;
            ASSERT_GE(digit, previous) << where;
            previous = digit;
        }
    });
}

// Whether every shift of `finer` is at most the shift of the same group in `coarser`.
bool NoCoarser(u32 finer, u32 coarser)
{
    // One group where finer exceeds coarser is enough to fail.
    for (int group = 0; group < 6; ++group)
        if ((finer >> (3 * group) & 7) > (coarser >> (3 * group) & 7))
            return false;
    return true;
}

TEST(JadeRomTest, StepsCoarsenWithLevelIndexAndPass)
{
    auto check = [](const char* family, int indexes, auto rom) {
        for (int i = 0; i < indexes; ++i)
            for (int q = 0; q < 15; ++q)
                for (int k = 0; k < 8; ++k) {
                    const std::string where = std::string(family) + " [" + std::to_string(i) + "][p][" +
                                              std::to_string(q) + "][" + std::to_string(k) + "]";
                    for (int p = 0; p < 2; ++p) {
                        // Level 14 is compared with nothing above it, since level 15 is all zero
                        // and would fail every nonzero word.
                        if (q < 14) {
                            EXPECT_TRUE(NoCoarser(rom(i, p, q, k), rom(i, p, q + 1, k))) << where << " next level";
                        }
                        if (i + 1 < indexes) {
                            EXPECT_TRUE(NoCoarser(rom(i, p, q, k), rom(i + 1, p, q, k))) << where << " next index";
                        }
                    }
                    // Jade's known chroma row at index 0, level 8 is finer than its luma rows from
                    // level 4 on in block types 6 and 7; the levels between follow it.
                    const bool known = std::string(family) == "Jade" && i == 0 && q >= 4 && q <= 8 && k >= 6;
                    if (!known) {
                        EXPECT_TRUE(NoCoarser(rom(i, 0, q, k), rom(i, 1, q, k))) << where << " chroma pass";
                    }
                }
    };
    check("Jade", JadeCompressionIndexes, [](int i, int p, int q, int k) { return JadeRomTable[i][p][q][k]; });
    check("Onyx", OnyxCompressionIndexes, [](int i, int p, int q, int k) { return OnyxRomTable[i][p][q][k]; });
}

struct TellingRow {
    const char* name;
    bool onyx;
    int index, pass, level;
    u32 words[8];
};

class JadeRomRowTest : public ::testing::TestWithParam<TellingRow> {};

TEST_P(JadeRomRowTest, RowIsExact)
{
    const TellingRow row = GetParam();
    const u32* words = row.onyx ? OnyxRomTable[row.index][row.pass][row.level] : JadeRomTable[row.index][row.pass][row.level];
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(words[k], row.words[k]) << "block type " << k;
}

// The leading 0 makes each literal octal, so each digit is one 3-bit group's shift in the order
// ShiftOf reads them.
INSTANTIATE_TEST_SUITE_P(
    KnownRows, JadeRomRowTest,
    ::testing::Values(
        TellingRow{"Jade0Pass0Level0", false, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 01}},
        TellingRow{"Jade0Pass0Level1", false, 0, 0, 1, {0, 0, 01, 01, 01, 01, 01, 01}},
        TellingRow{"Jade0Pass0Level4", false, 0, 0, 4, {0, 0, 011, 011, 011, 011, 0111, 011}},
        TellingRow{"Jade0Pass0Level8", false, 0, 0, 8, {0, 0, 0111, 0111, 0111, 0111, 01112, 01112}},
        TellingRow{"Jade0Pass0Level12", false, 0, 0, 12, {0, 0, 0111, 0111, 01111, 011112, 011122, 01112}},
        TellingRow{"Jade0Pass0Level14", false, 0, 0, 14, {0, 0, 01111, 011111, 011112, 0111122, 0111222, 011122}},
        TellingRow{"Jade0Pass0Level15", false, 0, 0, 15, {0, 0, 0, 0, 0, 0, 0, 0}},
        TellingRow{"Jade0Pass1Level8", false, 0, 1, 8, {0, 0, 0111, 0111, 0111, 0111, 011, 01}},
        TellingRow{"Jade15Pass0Level14", false, 15, 0, 14,
                   {0, 0, 0222222, 0333333, 0444444, 0555555, 0666666, 0567777}},
        TellingRow{"Onyx0Pass0Level8", true, 0, 0, 8, {0, 0, 01111, 011111, 0111222, 0111222, 0112223, 0222333}},
        TellingRow{"Onyx7Pass1Level14", true, 7, 1, 14,
                   {0, 0, 0222222, 0333333, 0344444, 0333444, 0233344, 0223334}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JadeRomTest, CommittedTablesAreWhatTheGeneratorWrites)
{
    // MAKE_JADE_ROM is the command that runs the generator; its standard output is read in
    // 4096-byte chunks until fread returns 0.
    std::FILE* generator = popen(MAKE_JADE_ROM, "r");
    ASSERT_NE(generator, nullptr);
    std::string written;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, generator)) > 0)
        written.append(chunk, got);
    // A nonzero exit status from the generator fails the test before any comparison is made.
    ASSERT_EQ(pclose(generator), 0);
    EXPECT_TRUE(written == testsupport::ReadFile(JADE_ROM_SOURCE))
        << "module/tavi-jade-rom.cpp differs from make-jade-rom's output: regenerate it (see the README)";
}

}  // namespace
