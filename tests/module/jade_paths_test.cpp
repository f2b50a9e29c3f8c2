// Each fast routine of the Jade and Onyx block decoder beside its plain twin
// (module/tavi-jade-plain.h), at the routine's own level: the desktop's SSE2 block
// decoder, transform and stores, or the handheld's block decoder, row pass and stores
// in ARM code (run under emulation in the handheld's build). The block decoders run
// side by side over a band, their coefficients, starts and readers compared after every
// block; the transforms write into frames with guard bytes all round, compared whole.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jade_table_fixture.h"
#include "tavi-jade-plain.h"
#if defined(__SSE2__)
#include "tavi-jade-sse2.h"
namespace fast = jade::sse2;
#elif defined(__arm__)
#include "tavi-jade-arm.h"
namespace fast = jade::arm;
#endif

namespace {

using jade::Blocks;
using jade::Coefficients;
using jade::PassTables;
using jade::TablesFor;

#if defined(__SSE2__) || defined(__arm__)

// ---- The block decoder ----

struct BandCase {
    const char* name;
    int type;
    int modeByte;
    u32 pass;
    u32 level;
    int bytes;     // the band's length
    int sparsity;  // random bytes ANDed together: more gives more flat blocks and short codes
    bool odd;      // the band starts at an odd address
    int fill;      // -1: random bytes; otherwise every byte this value
};

std::vector<u8> BandBytes(const BandCase& c, unsigned seed)
{
    std::vector<u8> bytes(std::size_t(c.bytes));
    std::mt19937 random(seed);
    for (u8& byte : bytes) {
        byte = c.fill >= 0 ? u8(c.fill) : u8(random());
        for (int extra = 1; c.fill < 0 && extra < c.sparsity; ++extra)
            byte &= u8(random());
    }
    return bytes;
}

// The band in a buffer that starts 8-aligned, at byte 0 or 1 of it, with guard bytes
// after it: a reader that went past the band's end would decode them.
struct Band {
    std::vector<u8> buffer;
    const u8* first;
    const u8* stop;

    Band(const std::vector<u8>& bytes, bool odd) : buffer(bytes.size() + 64, 0xFF)
    {
        u8* at = buffer.data() + (odd ? 1 : 0);
        if (!bytes.empty())
            std::memcpy(at, bytes.data(), bytes.size());
        first = at;
        stop = at + bytes.size();
    }
};

#if defined(__SSE2__)
// Bits taken from the band so far, while the reader's bytes are the band's own.
s32 Consumed(const u8* first, const u8* next, s32 held) { return s32(8 * (next - first)) - held; }
#endif
s32 Held(const jade::plain::BandReader& in) { return (in.spare >> 24) + 16; }

class JadePathsBlockTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(JadePathsBlockTest, DecodesEveryBlockAsThePlainTwin)
{
    const BandCase c = GetParam();
    const JadeWorkTable table(c.type, u8(c.modeByte));
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const Band band(BandBytes(c, seed), c.odd);
        Coefficients plainBlock{}, fastBlock{};
        jade::plain::BandReader plainIn(band.first, band.stop);
        plainIn.StartBlocks();
        PassTables plainPass = TablesFor(*table, c.pass, c.level, plainBlock);
        jade::plain::BeginPass(plainPass, plainIn);
        fast::BandReader fastIn(band.first, band.stop);
        fastIn.StartBlocks();
        PassTables fastPass = TablesFor(*table, c.pass, c.level, fastBlock);
        fast::BeginPass(fastPass, fastIn);
        // Past the band's end both read zero bits: flat blocks, which these few reach.
        const int blocks = c.bytes / 2 + 8;
        for (int block = 0; block < blocks; ++block) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", block " + std::to_string(block));
            u32 plainBase = 0;
            const u32 used = jade::plain::DecodeCodes(plainPass, plainBase);
            const Blocks& p = plainPass.blocks;
#if defined(__arm__)
            // The same record, the same state: every word of it after every block.
            u32 fastBase = 0;
            const u32 fastUsed = fast::DecodeCodes(fastPass, fastBase);
            const Blocks& f = fastPass.blocks;
            ASSERT_EQ(used, fastUsed);
            ASSERT_EQ(plainBase, fastBase);
            ASSERT_EQ(p.bits, f.bits);
            ASSERT_EQ(p.spare, f.spare);
            ASSERT_EQ(p.next - band.first, f.next - band.first);
            for (u32 m = 0; m < 16; ++m)
                ASSERT_EQ(plainBlock.at[m], fastBlock.at[m]) << "position " << m;
#else
            // The SSE2 decoder keeps its coefficients by frequency and tracks no
            // positions: a block without AC codes is coefficients of zero to it.
            const bool coded = fast::DecodeCoefficients(fastIn, fastPass, fastBlock);
            ASSERT_EQ(plainBase, fastBlock.base);
            if (!coded) {
                ASSERT_EQ(used, 0u) << "a flat block on the SSE2 path only";
            }
            for (u32 m = 0; m < 16; ++m)
                ASSERT_EQ(plainBlock.at[m], fastBlock.at[fast::Stored.at[m]]) << "position " << m;
            // Both readers stand at the same bit while their bytes are the band's.
            if (p.next + 8 <= band.stop && fastIn.next + 8 <= band.stop) {
                ASSERT_EQ(Consumed(band.first, p.next, (p.spare >> 24) + 16),
                          Consumed(band.first, fastIn.next, s32(fastIn.held)));
            }
#endif
            ASSERT_EQ(used & 1, 0u) << "position 0 holds no coefficient";
            for (u32 m = 0; m < 16; ++m)
                ASSERT_TRUE(plainBlock.at[m] == 0 || (used >> m & 1)) << "position " << m << " not in `used`";
            plainBlock = Coefficients{};
            fastBlock = Coefficients{};
        }
        jade::plain::EndPass(plainIn, plainPass);
        ASSERT_GE(Held(plainIn), 16) << "a block leaves 16 bits in hand";
        ASSERT_LE(plainIn.next, band.stop) << "the reader went past the band";
    }
}

// Pass 1's tables differ from pass 0's; levels 0 and 15 are the ROM's first and last
// slices; dcBits 6, 7 and 8 come from the mode byte; sparse bands give flat blocks, ends
// and short codes, plain noise escapes and wrapped positions; all ones is an escape
// after another; short bands end inside a code, an odd start takes a byte alone.
const BandCase BandCases[] = {
    {"Jade680Noise", 680, 4, 0, 0, 120, 1, false, -1},
    {"Jade680SparsePass1", 680, 4, 1, 8, 120, 3, false, -1},
    {"Jade675Dc6Level15", 675, 0, 0, 15, 90, 2, true, -1},
    {"Jade690Dc8Level3", 690, 0x1C, 1, 3, 90, 2, false, -1},
    {"Onyx730Noise", 730, 16, 0, 8, 120, 1, true, -1},
    {"Onyx750Dc7Sparse", 750, 8 | 0x60, 1, 12, 120, 4, false, -1},
    {"AllZeroBits", 680, 4, 0, 4, 40, 1, false, 0},
    {"AllOneBits", 680, 4, 0, 4, 40, 1, true, 0xFF},
    {"EmptyBand", 680, 4, 0, 0, 0, 1, false, -1},
    {"OneByteOddStart", 680, 4, 0, 0, 1, 1, true, -1},
    {"ThreeBytes", 730, 16, 1, 2, 3, 1, false, -1},
};

INSTANTIATE_TEST_SUITE_P(Bands, JadePathsBlockTest, ::testing::ValuesIn(BandCases),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// ---- The transform and the stores ----

// Where a block's samples go, as the band loops place them.
enum class Place { AlignedLuma, Luma, Green, ChromaPlanar, ChromaPacked, BayerHalf };

constexpr s32 Line = 64;
constexpr std::size_t Guard = 32;
constexpr u8 Untouched = 0xA5;

// A frame of 8 lines with guard bytes before and after; the block goes in at `offset`.
struct GuardedFrame {
    std::vector<u8> bytes = std::vector<u8>(Guard + 8 * Line + Guard, Untouched);
    u8* At(std::size_t offset) { return bytes.data() + Guard + offset; }
};

// Calls write(plainTarget, fastTarget) with the two paths' targets for the same place.
template <typename Write>
void WithTargets(Place place, GuardedFrame& plain, GuardedFrame& fast, Write write)
{
    switch (place) {
    case Place::AlignedLuma: {
        jade::plain::AlignedLuma a{plain.At(0), Line};
        fast::AlignedLuma b{fast.At(0), Line};
        write(a, b);
        break;
    }
    case Place::Luma: {  // interleaved luma, 6 bytes a group: rows not word-aligned
        jade::plain::Luma a{plain.At(6), Line + 6};
        fast::Luma b{fast.At(6), Line + 6};
        write(a, b);
        break;
    }
    case Place::Green: {
        jade::BlockRows<2, 1> a(plain.At(8), Line), b(fast.At(8), Line);
        write(a, b);
        break;
    }
    case Place::ChromaPlanar: {
        jade::ChromaLines<2> a{plain.At(8), plain.At(8 + Line)}, b{fast.At(8), fast.At(8 + Line)};
        write(a, b);
        break;
    }
    case Place::ChromaPacked: {
        jade::ChromaLines<6> a{plain.At(4), plain.At(4 + 2 * Line)}, b{fast.At(4), fast.At(4 + 2 * Line)};
        write(a, b);
        break;
    }
    case Place::BayerHalf: {
        jade::BayerPairHalf a{plain.At(1), plain.At(1 + 2 * Line)}, b{fast.At(1), fast.At(1 + 2 * Line)};
        write(a, b);
        break;
    }
    }
}

const char* PlaceName(Place place)
{
    constexpr const char* names[] = {"AlignedLuma", "Luma", "Green", "ChromaPlanar", "ChromaPacked", "BayerHalf"};
    return names[int(place)];
}

// Writes one block's coefficients through both paths and compares the frames whole.
void ExpectSameSamples(Place place, const Coefficients& block, u32 used, u32 shift)
{
    GuardedFrame plainFrame, fastFrame;
    Coefficients plainBlock = block, fastBlock = block;
#if defined(__SSE2__)
    for (u32 m = 0; m < 16; ++m)
        fastBlock.at[fast::Stored.at[m]] = block.at[m];
#endif
    WithTargets(place, plainFrame, fastFrame, [&](auto& plainTarget, auto& fastTarget) {
        jade::plain::WriteSamples(plainBlock, used, block.base, shift, plainTarget);
#if defined(__SSE2__)
        fast::WriteSamples(fastBlock, shift, fastTarget);
#else
        jade::plain::WriteSamples<fast::Rows>(fastBlock, used, block.base, shift, fastTarget);
#endif
    });
    ASSERT_EQ(plainFrame.bytes, fastFrame.bytes);
    for (u32 m = 0; m < 16; ++m) {
        ASSERT_EQ(plainBlock.at[m], 0u) << "the plain path left a coefficient";
        ASSERT_EQ(fastBlock.at[m], 0u) << "the fast path left a coefficient";
    }
}

struct TransformCase {
    Place place;
    u32 columns;   // horizontal frequencies present: 0 to columns - 1
    u32 rows;      // vertical frequencies present: 0 to rows - 1
    u32 maximum;   // coefficient magnitudes up to this; 0: any 32-bit value
    u32 shift;     // 13 to 15: dcBits 6 to 8
};

std::string TransformName(const ::testing::TestParamInfo<TransformCase>& info)
{
    const TransformCase& c = info.param;
    return std::string(PlaceName(c.place)) + "Columns" + std::to_string(c.columns) + "Rows" +
           std::to_string(c.rows) + (c.maximum == 0 ? "Wrapping" : "Upto" + std::to_string(c.maximum)) + "Shift" +
           std::to_string(c.shift);
}

class JadePathsTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(JadePathsTransformTest, WritesThePlainTwinsSamples)
{
    const TransformCase c = GetParam();
    std::mt19937 random(c.columns * 131 + c.rows * 17 + c.shift + c.maximum);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Coefficients block{};
        u32 used = 0;
        for (u32 m = 1; m < 16; ++m) {
            if (tavi::ScanV[m] >= c.columns || tavi::ScanU[m] >= c.rows || random() % 3 == 0)
                continue;
            const u32 magnitude = c.maximum == 0 ? u32(random()) : u32(random() % (c.maximum + 1));
            block.at[m] = random() % 2 ? magnitude : 0u - magnitude;
            used |= 1u << m;
        }
        if (used == 0)
            continue;  // such a block is flat: FillBlock's
        // A start from the DC table (the DC scale times a DC of shift - 7 bits), or any.
        block.base = c.maximum == 0 ? u32(random()) : u32(tavi::DcScale) * u32(random() % (1u << (c.shift - 7)));
        ExpectSameSamples(c.place, block, used, c.shift);
    }
}

std::vector<TransformCase> TransformCases()
{
    std::vector<TransformCase> cases;
    for (Place place : {Place::AlignedLuma, Place::Luma, Place::Green, Place::ChromaPlanar, Place::ChromaPacked,
                        Place::BayerHalf})
        for (u32 columns = 1; columns <= 4; ++columns) {
            // Typical levels, levels that clamp a few samples, and any values (wrapping).
            cases.push_back({place, columns, 4, 60, 15});
            cases.push_back({place, columns, columns == 1 ? 1u : 4u, 900, 14});
            cases.push_back({place, columns, 2, 0, 13});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, JadePathsTransformTest, ::testing::ValuesIn(TransformCases()), TransformName);

// A flat block, and a block whose codes left no coefficient: every sample alike.
TEST(JadePathsFillTest, FillsAsThePlainTwin)
{
    for (Place place : {Place::AlignedLuma, Place::Luma, Place::Green, Place::ChromaPlanar, Place::ChromaPacked,
                        Place::BayerHalf})
        for (s32 value : {-1000, -1, 0, 1, 127, 128, 254, 255, 256, 70000}) {
            SCOPED_TRACE(std::string(PlaceName(place)) + " value " + std::to_string(value));
            const u32 sample = jade::Clamped(value);
            GuardedFrame plainFrame, fastFrame;
            WithTargets(place, plainFrame, fastFrame, [&](auto& plainTarget, auto& fastTarget) {
                jade::plain::FillBlock(plainTarget, sample);
                fast::FillBlock(fastTarget, sample);
            });
            ASSERT_EQ(plainFrame.bytes, fastFrame.bytes);
        }
}

#endif

}  // namespace
