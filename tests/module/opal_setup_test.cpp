// The Opal set-up: the camera's work table and the module-wide tables of the first init.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "module_fixture.h"
#include "plain_opal.h"
#include "tavi-opal.h"

namespace {

using OpalSetupTest = LinkedModuleTest;

const opal::CameraTable& TableOf(host::Camera& camera)
{
    return *reinterpret_cast<const opal::CameraTable*>(camera.WorkTable().data());
}

TEST_F(OpalSetupTest, InitFillsParamAndMidGreySlotsAndLeavesTheRestOfTheTable)
{
    auto camera = host::Camera::Open(645, -7);
    ASSERT_NE(camera, nullptr);
    const opal::CameraTable& table = TableOf(*camera);
    EXPECT_EQ(table.camera_param, -7);
    for (const auto& slot : table.saved_blocks)
        for (const s32 value : slot)
            ASSERT_EQ(value, 4194304);
    const auto work = camera->WorkTable();
    for (std::size_t at = sizeof(opal::CameraTable); at < work.size(); ++at)
        ASSERT_EQ(work[at], host::FreshTableByte) << at;
    EXPECT_EQ(opal::InitDone, 1u);
}

TEST_F(OpalSetupTest, LaterInitsResetOnlyTheirOwnTable)
{
    auto first = host::Camera::Open(645, 1);
    ASSERT_NE(first, nullptr);
    auto& firstTable = *reinterpret_cast<opal::CameraTable*>(first->WorkTable().data());
    firstTable.saved_blocks[3][5] = 77;
    const s32 kept = opal::table_val[1][3];
    opal::table_val[1][3] = 12345;

    auto second = host::Camera::Open(646, 200);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TableOf(*second).camera_param, 200);
    EXPECT_EQ(TableOf(*second).saved_blocks[3][5], 4194304);
    EXPECT_EQ(firstTable.saved_blocks[3][5], 77);
    EXPECT_EQ(firstTable.camera_param, 1);
    EXPECT_EQ(opal::table_val[1][3], 12345) << "the module-wide tables were built again";
    opal::table_val[1][3] = kept;
}

// The module-wide tables are built once per process, so a test that ran earlier may have
// built them already. This one runs in a fresh copy of the program, where they are still
// empty, and a null work table must leave them so.
TEST(OpalInitDeathTest, NullWorkTableBuildsNoTables)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto initWithNullTable = [] {
        if (opal::InitDone != 0) {
            std::fputs("the tables were built before the call\n", stderr);
            std::_Exit(2);
        }
        tavix_init_decompress_Opal(645, 3, nullptr, nullptr);
        const bool empty = opal::InitDone == 0 && opal::value0coef[8] == 0 && opal::table_val[1][3] == 0;
        if (!empty)
            std::fputs("a null work table built the tables\n", stderr);
        std::_Exit(empty ? 0 : 1);
    };
    EXPECT_EXIT(initWithNullTable(), ::testing::ExitedWithCode(0), "");
}

// The module-wide tables as they stand complete: the sign-magnitude rows, built last,
// from the last entry back, then the DC-only samples.
bool TablesComplete()
{
    for (s32 n = 8; n >= 1; --n)
        for (s32 v = 0; v < 512; ++v) {
            const s32 magnitude = v & ((1 << n) - 1);
            if (opal::table_val[n][v] != ((v >> n) & 1 ? -magnitude : magnitude))
                return false;
        }
    for (s32 i = 0; i < 512; ++i) {
        const s32 rounded = std::min(255, (31684 * i + 16384) >> 15);
        if (opal::value0coef[i] != rounded << 15)
            return false;
    }
    return true;
}

// Two cameras' first inits at once, with no lock: whichever returns first or second,
// each finds the tables complete when its init returns. Each round runs in a fresh
// process of its own, where the tables are still empty; camera 0 runs in this thread
// and camera 1 in another.
TEST(OpalInitDeathTest, TwoFirstInitsAtOnceEachReturnWithCompleteTables)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto rounds = [] {
        for (int round = 0; round < 200; ++round) {
            const pid_t child = fork();
            if (child == 0) {
                std::vector<u8> tables[2] = {std::vector<u8>(opal::TableSize), std::vector<u8>(opal::TableSize)};
                std::atomic<int> ready{0};
                std::atomic<bool> complete[2] = {false, false};
                // In odd rounds camera 1 starts as soon as InitDone is set, which is when
                // a flag published too early would send it off with half-built tables.
                const bool on_flag = round % 2 == 1;
                const auto first_init = [&](int camera) {
                    ready.fetch_add(1);
                    while (ready.load() < 2) {
                    }
                    if (camera == 1 && on_flag)
                        while (__atomic_load_n(&opal::InitDone, __ATOMIC_RELAXED) == 0) {
                        }
                    tavix_init_decompress_Opal(645, camera, nullptr, tables[camera].data());
                    complete[camera] = TablesComplete();
                };
                std::thread other(first_init, 1);
                first_init(0);
                other.join();
                std::_Exit(opal::InitDone == 1 && complete[0] && complete[1] ? 0 : 1);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "round %d: an init returned before the tables were complete\n", round);
                std::_Exit(1);
            }
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(rounds(), ::testing::ExitedWithCode(0), "");
}

class OpalTablesTest : public LinkedModuleTest {
protected:
    void SetUp() override
    {
        LinkedModuleTest::SetUp();
        camera = host::Camera::Open(645, 0);
        ASSERT_NE(camera, nullptr);
        plain::BuildOpalTables();
    }
    void TearDown() override
    {
        camera.reset();
        LinkedModuleTest::TearDown();
    }
    std::unique_ptr<host::Camera> camera;
};

TEST_F(OpalTablesTest, ProductsOfTheExtremeCoefficients)
{
    const s32 zero[6] = {};
    EXPECT_EQ(std::memcmp(plain::multiply[256], zero, sizeof zero), 0);
    const s32 mostNegative[6] = {-8111104, -10799616, -4465664, -14379264, -5945856, -2458624};
    EXPECT_EQ(std::memcmp(plain::multiply[0], mostNegative, sizeof mostNegative), 0);
    EXPECT_EQ(plain::multiply[511][3], 255 * 56169);
    EXPECT_EQ(plain::valuesDC[511], 511 * 31684);
}

TEST_F(OpalTablesTest, FlatBlockValuesRoundAndClamp)
{
    const struct {
        int index;
        s32 sample;
    } cases[] = {{0, 0}, {1, 1}, {8, 8}, {200, 193}, {263, 254}, {264, 255}, {511, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(opal::value0coef[c.index], c.sample << 15) << c.index;
}

TEST_F(OpalTablesTest, CodedLevelOffsetsStayWithinTheProductTable)
{
    EXPECT_EQ(plain::rs[7][2][7][15], 384);   // -4 * 32: the smallest
    EXPECT_EQ(plain::rs[7][2][3][15], 1152);  // +4 * 32: the largest
    EXPECT_EQ(plain::rs[0][0][4][1], 765);    // -1 * 1
    const u16* all = &plain::rs[0][0][0][0];
    EXPECT_EQ(*std::min_element(all, all + 8 * 4 * 8 * 16), 384);
    EXPECT_EQ(*std::max_element(all, all + 8 * 4 * 8 * 16), 1152);
}

TEST_F(OpalTablesTest, EscapeWidthsAndShifts)
{
    const struct {
        int j, k, p;
        u8 width, shift;
    } cases[] = {{0, 0, 0, 9, 0}, {7, 2, 15, 1, 5}, {3, 1, 13, 0, 4}, {4, 1, 1, 1, 3}, {6, 0, 5, 0, 2}};
    for (const auto& c : cases) {
        const plain::QuantBits& entry = plain::qb[c.j][c.k][c.p];
        EXPECT_EQ(entry.width, c.width) << c.j << c.k << c.p;
        EXPECT_EQ(entry.shift, c.shift) << c.j << c.k << c.p;
        EXPECT_EQ(entry.unused[0] | entry.unused[1], 0);
    }
}

TEST_F(OpalTablesTest, SignMagnitudeIgnoresBitsAboveTheSign)
{
    EXPECT_EQ(opal::table_val[3][5], 5);
    EXPECT_EQ(opal::table_val[3][13], -5);
    EXPECT_EQ(opal::table_val[3][21], 5);
    EXPECT_EQ(opal::table_val[8][255], 255);
    EXPECT_EQ(opal::table_val[8][511], -255);
    EXPECT_EQ(opal::table_val[1][3], -1);
    for (const s32 value : opal::table_val[0])
        ASSERT_EQ(value, 0);
}

struct CodeCase {
    const char* bits;  // first bit first, padded to 6 bits
    u8 kind, length, run, selector;
};

TEST(OpalCodeTableTest, EachCodeFillsTheEntriesItPrefixes)
{
    const CodeCase cases[] = {
        {"000000", opal::CodeEnd, 0, 0, 0},     {"001111", opal::CodeEnd, 0, 0, 0},
        {"100110", opal::CodeLevel, 3, 1, 0},   {"101000", opal::CodeLevel, 3, 1, 128},
        {"111010", opal::CodeEscape, 0, 0, 0},  {"010011", opal::CodeLevel, 4, 1, 32},
        {"011011", opal::CodeLevel, 5, 1, 192}, {"011101", opal::CodeLevel, 5, 3, 0},
        {"110110", opal::CodeLevel, 5, 2, 128}, {"110001", opal::CodeLevel, 6, 1, 224},
        {"110011", opal::CodeLevel, 6, 2, 160},
    };
    for (const CodeCase& c : cases) {
        const opal::CodeEntry& entry = opal::table.entry[opal::CodePattern(c.bits)];
        EXPECT_EQ(entry.kind, c.kind) << c.bits;
        EXPECT_EQ(entry.length, c.length) << c.bits;
        EXPECT_EQ(entry.run, c.run) << c.bits;
        EXPECT_EQ(entry.level_selector, c.selector) << c.bits;
    }
}

}  // namespace
