// Each fast routine of the Opal block decoder beside its plain twin
// (module/tavi-opal-plain.h), at the routine's own level: the desktop's SSE2 window
// and transforms, or the handheld's shifts and its transforms in ARM code
// (tavi-opal-arm.S, run under emulation in the handheld's build, through a trampoline
// that checks the registers the old ABI keeps). Every output lies in a frame with
// guard bytes all round, compared whole.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tavi-opal-plain.h"
#if defined(__SSE2__)
#include "tavi-opal-sse2.h"
namespace fast = opal::sse2;
#elif defined(__arm__)
#include "tavi-opal-arm.h"
namespace fast = opal::arm;
// tests/module/arm_registers_kept.S: calls routine(coef, last_extra, out, line) with
// r4-r11 holding known values; returns the registers that came back changed, bit n
// for rn and bit 13 for sp.
extern "C" u32 arm_registers_changed(opal::PackBuilder routine, u32* coef, u32 last_extra, u8* out, s32 line);
#endif

namespace {

#if defined(__SSE2__) || defined(__arm__)

using opal::ChromaLanes;
using opal::LumaLanes;

// ---- The transforms ----

struct PackCase {
    bool luma;
    u32 columns;   // the block's columns: its coefficients' horizontal frequencies are below it
    u32 maximum;   // coefficient magnitudes up to this; 0: any 32-bit value
    u32 lastExtra;  // codes on scan position 0
};

std::string PackName(const ::testing::TestParamInfo<PackCase>& info)
{
    const PackCase& c = info.param;
    return std::string(c.luma ? "Luma" : "Chroma") + "Columns" + std::to_string(c.columns) +
           (c.maximum == 0 ? "Wrapping" : "Upto" + std::to_string(c.maximum)) + "LastExtra" +
           std::to_string(c.lastExtra);
}

constexpr s32 Line = 40;
constexpr std::size_t Guard = 32;
constexpr u8 Untouched = 0xA5;

struct GuardedFrame {
    std::vector<u8> bytes = std::vector<u8>(Guard + 4 * Line + Guard, Untouched);
    u8* Block() { return bytes.data() + Guard + 8; }  // word-aligned, as the frame's blocks are
};

// A block's coefficients by scan position, of the block's columns only: random levels
// times steps as the codes give them, or any values, which the accumulators wrap.
std::vector<u32> Coefficients(const PackCase& c, std::mt19937& random)
{
    std::vector<u32> coef(16, 0);
    coef[0] = random() % 512;  // the DC
    for (u32 p = 1; p < 16; ++p) {
        if (opal::ScanV[p] >= c.columns || random() % 3 == 0)
            continue;
        const u32 magnitude = c.maximum == 0 ? u32(random()) : u32(random() % (c.maximum + 1));
        coef[p] = random() % 2 ? magnitude : 0u - magnitude;
    }
    return coef;
}

#if defined(__SSE2__)
// The SSE2 path gathers a block's coefficients in frequency order, where its step words
// place them.
std::vector<u32> AsTheFastPathHolds(const std::vector<u32>& coef)
{
    std::vector<u32> held(16, 0);
    for (u32 p = 0; p < 16; ++p)
        held[fast::FrequencyWord(p)] = coef[p];
    return held;
}
#else
std::vector<u32> AsTheFastPathHolds(const std::vector<u32>& coef) { return coef; }
#endif

class OpalPathsPackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(OpalPathsPackTest, PacksThePlainTwinsSamples)
{
    const PackCase c = GetParam();
    std::mt19937 random(c.columns * 1009 + c.maximum + c.lastExtra * 7 + (c.luma ? 1 : 0));
    const s32 line = c.luma ? Line : 2 * Line;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<u32> plainCoef = Coefficients(c, random);
        std::vector<u32> fastCoef = AsTheFastPathHolds(plainCoef);
        GuardedFrame plainFrame, fastFrame;
        if (c.luma) {
            opal::plain::PackCoefficients<LumaLanes>(c.columns, plainCoef.data(), c.lastExtra, plainFrame.Block(),
                                                     Line);
            fast::PackCoefficients<LumaLanes>(c.columns, fastCoef.data(), c.lastExtra, fastFrame.Block(), Line);
        } else {
            opal::plain::PackCoefficients<ChromaLanes>(c.columns, plainCoef.data(), c.lastExtra, plainFrame.Block(),
                                                       line);
            fast::PackCoefficients<ChromaLanes>(c.columns, fastCoef.data(), c.lastExtra, fastFrame.Block(), line);
        }
        ASSERT_EQ(plainFrame.bytes, fastFrame.bytes);
        ASSERT_EQ(plainCoef, std::vector<u32>(16, 0)) << "the plain path left a coefficient";
        ASSERT_EQ(fastCoef, std::vector<u32>(16, 0)) << "the fast path left a coefficient";
    }
}

TEST_P(OpalPathsPackTest, AccumulatesAsThePlainTwin)
{
    const PackCase c = GetParam();
    std::mt19937 random(c.columns * 31 + c.maximum + c.lastExtra);
    for (int round = 0; round < 100; ++round) {
        std::vector<u32> plainCoef = Coefficients(c, random);
        std::vector<u32> fastCoef = AsTheFastPathHolds(plainCoef);
        u32 plainAcc[18], fastAcc[18];  // a word of guard after
        std::memset(plainAcc, Untouched, sizeof plainAcc);
        std::memset(fastAcc, Untouched, sizeof fastAcc);
        opal::plain::Accumulate(c.columns, plainCoef.data(), c.lastExtra, plainAcc + 1);
        fast::Accumulate(c.columns, fastCoef.data(), c.lastExtra, fastAcc + 1);
        ASSERT_EQ(0, std::memcmp(plainAcc, fastAcc, sizeof plainAcc)) << "round " << round;
        ASSERT_EQ(fastCoef, std::vector<u32>(16, 0));
    }
}

std::vector<PackCase> PackCases()
{
    std::vector<PackCase> cases;
    for (bool luma : {true, false})
        for (u32 columns = 1; columns <= 4; ++columns) {
            // Typical blocks, blocks that leave 0..255 (and take the clamping), and any
            // values, which wrap; codes on position 0 add to the last sample.
            cases.push_back({luma, columns, 40, 0});
            cases.push_back({luma, columns, 400, 3});
            cases.push_back({luma, columns, 0, 1});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, OpalPathsPackTest, ::testing::ValuesIn(PackCases()), PackName);

// ---- The window ----

#if defined(__SSE2__)
// The 64-bit window refilled by 8-byte loads gives the bit stream of the 32-bit one
// refilled two bytes at a time, bit for bit and at the same place in the band.
TEST(OpalPathsWindowTest, ReadsThePlainTwinsBits)
{
    std::mt19937 random(7);
    std::vector<u8> band(2000);
    for (u8& byte : band)
        byte = u8(random());
    for (int run = 0; run < 20; ++run) {
        opal::plain::BitWindow plain{band.data(), 0, 0};
        fast::BitWindow wide{band.data(), 0, 0};
        const u8* const end = band.data() + band.size();
        while (plain.next + 2 <= end && wide.next + 8 <= end) {
            while (!plain.HasCode())
                opal::plain::RefillFast(plain);
            if (!wide.HasCode())
                fast::RefillFast(wide);
            ASSERT_EQ(plain.Peek(17), wide.Peek(17));
            ASSERT_EQ(8 * (plain.next - band.data()) - plain.Held(), 8 * (wide.next - band.data()) - wide.Held());
            const u32 drop = 1 + random() % 17;
            plain.Drop(drop);
            wide.Drop(drop);
        }
    }
}
#endif

// ---- The shifts ----

// A shift by a word's low byte, the word's other bits above it: as the code words and
// step words hold them.
TEST(OpalPathsShiftTest, ShiftsByTheLowByteAsThePlainTwin)
{
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        const u32 x = u32(random());
        const u32 word = (u32(random()) & ~255u) | (random() % 32);
        ASSERT_EQ(opal::plain::ShiftSignedRightByLowByte(x, word), fast::ShiftSignedRightByLowByte(x, word));
        ASSERT_EQ(u32(opal::plain::ShiftRightByLowByte(x, word)), u32(fast::ShiftRightByLowByte(x, word)));
    }
}

// ---- The registers the old ABI keeps ----

#if defined(__arm__)
struct Routine {
    const char* name;
    opal::PackBuilder pack;
    u32 columns;
    bool luma;
};

// Each routine of tavi-opal-arm.S, in range and (with large levels) out of range, which
// leaves through the clamping in C++: r4-r11 and sp come back as they went in.
TEST(OpalPathsArmTest, KeepsTheRegistersTheOldAbiKeeps)
{
    const Routine routines[] = {
        {"luma1", tavi_opal_arm_luma1, 1, true},       {"luma2", tavi_opal_arm_luma2, 2, true},
        {"luma3", tavi_opal_arm_luma3, 3, true},       {"luma4", tavi_opal_arm_luma4, 4, true},
        {"chroma2", tavi_opal_arm_chroma2, 2, false}, {"chroma3", tavi_opal_arm_chroma3, 3, false},
        {"chroma4", tavi_opal_arm_chroma4, 4, false},
    };
    std::mt19937 random(11);
    for (const Routine& r : routines)
        for (u32 maximum : {20u, 5000u}) {
            SCOPED_TRACE(std::string(r.name) + (maximum > 255 ? " out of range" : " in range"));
            const PackCase c{r.luma, r.columns, maximum, 2};
            std::vector<u32> plainCoef = Coefficients(c, random);
            std::vector<u32> armCoef = plainCoef;
            GuardedFrame plainFrame, armFrame;
            const s32 line = r.luma ? Line : 2 * Line;
            if (r.luma)
                opal::plain::PackCoefficients<LumaLanes>(r.columns, plainCoef.data(), 2, plainFrame.Block(), line);
            else
                opal::plain::PackCoefficients<ChromaLanes>(r.columns, plainCoef.data(), 2, plainFrame.Block(), line);
            EXPECT_EQ(arm_registers_changed(r.pack, armCoef.data(), 2, armFrame.Block(), line), 0u);
            EXPECT_EQ(plainFrame.bytes, armFrame.bytes);
            EXPECT_EQ(armCoef, std::vector<u32>(16, 0));
        }
}
#endif

#endif

}  // namespace
