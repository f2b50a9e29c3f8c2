// Whole frames of noise through the Opal decoder: every code, escape, wrap of the scan
// and overflow of the 32-bit accumulators that random bytes reach. Each case's output
// (both layouts, then the remembered V blocks) is pinned by its hash, recorded from the
// decoder that added whole basis patterns per coefficient, so any rework of the block
// arithmetic must stay exact to the bit. The same noise also goes out at unaligned
// destinations, in frames whose end cuts a band short, and beside that per-coefficient
// decoder itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plain_opal.h"
#include "tavi-opal.h"

namespace {

struct NoiseCase {
    const char* name;
    int cameraParam;
    int sparsity;  // random words ANDed per byte: more of them, more zero bits
    std::uint64_t hash;
};

void PrintTo(const NoiseCase& noise, std::ostream* out) { *out << noise.name; }

class OpalNoiseTest : public ::testing::TestWithParam<NoiseCase> {};

// 72 bands of random bytes; each byte ANDs `sparsity` random words.
std::vector<u8> NoiseBands(int sparsity, int bandLength, std::uint64_t seed = 88172645463325252ull)
{
    std::uint64_t state = seed;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state);
    };
    std::vector<u8> source(std::size_t(bandLength) * 72 + 64);
    for (u8& byte : source) {
        std::uint32_t bits = next();
        for (int i = 1; i < sparsity; ++i)
            bits &= next();
        byte = u8(bits);
    }
    return source;
}

std::uint64_t Mix(std::uint64_t hash, std::uint32_t value)
{
    return (hash ^ value) * 1099511628211ull;
}

TEST_P(OpalNoiseTest, DecodesToItsRecordedOutput)
{
    const NoiseCase& noise = GetParam();
    const int bandLength = opal::BudgetFor(noise.cameraParam);
    const std::vector<u8> source = NoiseBands(noise.sparsity, bandLength);
    static opal::CameraTable table;
    tavix_init_decompress_Opal(645, noise.cameraParam, nullptr, &table);
    std::vector<u8> frame(352 * 288 * 3 / 2);
    const tavi_coord image{352, 288}, view{352, 288}, offset{0, 0};
    std::uint64_t hash = 1469598103934665603ull;
    for (int flags : {0, TAVI_FLAG_PLANAR}) {
        std::fill(frame.begin(), frame.end(), u8(0x55));
        tavix_decompress_Opal(&image, &view, &offset, source.data(), frame.data(), flags, &table,
                              bandLength);
        for (u8 sample : frame)
            hash = Mix(hash, sample);
    }
    for (const auto& block : table.saved_blocks)
        for (s32 value : block)
            hash = Mix(hash, std::uint32_t(value));
    EXPECT_EQ(hash, noise.hash) << std::hex << "0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OpalNoiseTest,
    ::testing::Values(NoiseCase{"DenseShortBudget", 0, 1, 0x1592c7214c2d56adull},
                      NoiseCase{"SparseShortBudget", 0, 3, 0xfe7f634fb9c99d14ull},
                      NoiseCase{"SparseDoubledLuma", 4, 2, 0xb702ed84ca38c6full},
                      NoiseCase{"DenseLongBudget", 10, 1, 0xca378d939dfefbfull},
                      NoiseCase{"SparseLongBudget", 10, 2, 0x2968f6bda51dd59full},
                      NoiseCase{"VerySparse", 10, 4, 0x3774de9e9a1d810cull},
                      NoiseCase{"NoScanStartOrRepair", 100, 2, 0x6347366f7d8c16cfull}),
    [](const ::testing::TestParamInfo<NoiseCase>& info) { return std::string(info.param.name); });

// A planar frame whose lines or start are not whole words apart gets its samples byte
// by byte: the same samples as a frame that takes them a word at a time.
struct OffsetCase {
    const char* name;
    int viewWidth;
    int offsetX;
};

void PrintTo(const OffsetCase& offset, std::ostream* out) { *out << offset.name; }

class OpalOutputAlignmentTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OpalOutputAlignmentTest, GivesTheSamplesOfAWordAlignedFrame)
{
    const OffsetCase& at = GetParam();
    const int bandLength = opal::BudgetFor(10);
    const std::vector<u8> source = NoiseBands(2, bandLength);
    static opal::CameraTable table;
    const tavi_coord image{352, 288};
    auto decode = [&](int viewWidth, int offsetX) {
        const tavi_coord view{viewWidth, 288}, offset{offsetX, 0};
        std::vector<u8> frame(std::size_t(viewWidth * 288 * 3 / 2), u8(0x55));
        tavix_init_decompress_Opal(645, 10, nullptr, &table);
        tavix_decompress_Opal(&image, &view, &offset, source.data(), frame.data(), TAVI_FLAG_PLANAR, &table,
                              bandLength);
        return frame;
    };
    const std::vector<u8> aligned = decode(352, 0);
    const std::vector<u8> shifted = decode(at.viewWidth, at.offsetX);
    const int lumaSize = at.viewWidth * 288;
    for (int line = 0; line < 288; ++line)
        for (int x = 0; x < 352; ++x)
            ASSERT_EQ(shifted[std::size_t(line * at.viewWidth + at.offsetX + x)], aligned[std::size_t(line * 352 + x)])
                << "Y " << x << "," << line;
    for (int plane = 0; plane < 2; ++plane)
        for (int line = 0; line < 144; ++line)
            for (int x = 0; x < 176; ++x)
                ASSERT_EQ(shifted[std::size_t(lumaSize + plane * lumaSize / 4 + line * at.viewWidth / 2 +
                                              at.offsetX / 2 + x)],
                          aligned[std::size_t(352 * 288 + plane * 352 * 72 + line * 176 + x)])
                    << (plane ? "V " : "U ") << x << "," << line;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, OpalOutputAlignmentTest,
    ::testing::Values(OffsetCase{"OddStart", 356, 1}, OffsetCase{"HalfWordStart", 356, 2},
                      OffsetCase{"OddChromaStart", 360, 2}, OffsetCase{"LinesNotWholeWords", 354, 0},
                      OffsetCase{"ChromaLinesNotWholeWords", 356, 0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

// Whatever the band length, nothing past the frame's last byte is read: bytes there
// change nothing (and under the sanitizers, the exact-size frame is never overrun).
struct FrameEndCase {
    const char* name;
    int bandLength;
};

void PrintTo(const FrameEndCase& frameEnd, std::ostream* out) { *out << frameEnd.name; }

class OpalFrameEndTest : public ::testing::TestWithParam<FrameEndCase> {};

TEST_P(OpalFrameEndTest, NothingPastTheFrameChangesTheOutput)
{
    const int bandLength = GetParam().bandLength;
    std::vector<u8> exact = NoiseBands(2, bandLength);
    exact.resize(std::size_t(bandLength) * 72);
    std::vector<u8> followed = exact;
    followed.resize(followed.size() + 4096, u8(0xff));
    static opal::CameraTable table;
    const tavi_coord image{352, 288}, view{352, 288}, offset{0, 0};
    auto decode = [&](const std::vector<u8>& source, int flags) {
        std::vector<u8> frame(352 * 288 * 3 / 2, u8(0x55));
        tavix_init_decompress_Opal(645, 10, nullptr, &table);
        tavix_decompress_Opal(&image, &view, &offset, source.data(), frame.data(), flags, &table, bandLength);
        for (const auto& block : table.saved_blocks)
            for (s32 value : block)
                for (int shift = 0; shift < 32; shift += 8)
                    frame.push_back(u8(u32(value) >> shift));
        return frame;
    };
    for (int flags : {0, TAVI_FLAG_PLANAR})
        EXPECT_EQ(decode(exact, flags), decode(followed, flags)) << "flags " << flags;
}

INSTANTIATE_TEST_SUITE_P(
    BandLengths, OpalFrameEndTest,
    ::testing::Values(FrameEndCase{"OneByte", 1}, FrameEndCase{"ThreeBytes", 3}, FrameEndCase{"FiveBytes", 5},
                      FrameEndCase{"ShortOfTheBudget", 300}, FrameEndCase{"TwoShortOfTheBudget", 702},
                      FrameEndCase{"TheBudget", 704}, FrameEndCase{"OnePastTheBudget", 705},
                      FrameEndCase{"TheBudgetAndItsLookAhead", 706}),
    [](const ::testing::TestParamInfo<FrameEndCase>& info) { return std::string(info.param.name); });

// The decoder against the per-coefficient decoder it replaced (kept in
// reference/plain_opal.h as the benchmarks' baseline), on random frames of every layout,
// camera_param class and band length, whose bands run into their budget anywhere. The
// frame is followed by zero bytes, which the module supplies past the frame's end and
// the plain decoder reads.
struct ReferenceCase {
    const char* name;
    int cameraParam;
    int bandLength;
};

void PrintTo(const ReferenceCase& reference, std::ostream* out) { *out << reference.name; }

class OpalReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

struct Decoded {
    std::vector<u8> frame;
    std::vector<s32> saved;
};

TEST_P(OpalReferenceTest, DecodesAsThePerCoefficientDecoder)
{
    const ReferenceCase& reference = GetParam();
    const tavi_coord image{352, 288}, view{352, 288}, offset{0, 0};
    static opal::CameraTable table;
    for (int frame = 0; frame < 12; ++frame) {
        // Sparser frames reach further into their bands before the budget ends them.
        std::vector<u8> source = NoiseBands(1 + frame % 4, reference.bandLength, 0x9e3779b97f4a7c15ull + frame);
        source.resize(std::size_t(reference.bandLength) * 72);
        source.resize(source.size() + 1024, 0);
        for (int flags : {0, TAVI_FLAG_PLANAR}) {
            auto decode = [&](bool plainDecoder) {
                Decoded decoded{std::vector<u8>(352 * 288 * 3 / 2, u8(0x55)), {}};
                tavix_init_decompress_Opal(645, reference.cameraParam, nullptr, &table);
                for (int pass = 0; pass < 2; ++pass) {  // the second frame meets the saved blocks
                    if (plainDecoder)
                        plain::DecompressOpal(&image, &view, &offset, source.data(), decoded.frame.data(), flags,
                                              &table, reference.bandLength);
                    else
                        tavix_decompress_Opal(&image, &view, &offset, source.data(), decoded.frame.data(), flags,
                                              &table, reference.bandLength);
                }
                for (const auto& block : table.saved_blocks)
                    decoded.saved.insert(decoded.saved.end(), std::begin(block), std::end(block));
                return decoded;
            };
            const Decoded expected = decode(true);
            const Decoded actual = decode(false);
            ASSERT_EQ(actual.frame, expected.frame) << "frame " << frame << ", flags " << flags;
            ASSERT_EQ(actual.saved, expected.saved) << "frame " << frame << ", flags " << flags;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OpalReferenceTest,
    ::testing::Values(ReferenceCase{"ShortBudget", 0, 528}, ReferenceCase{"DoubledLuma", 4, 530},
                      ReferenceCase{"LongBudget", 10, 704}, ReferenceCase{"LongBudgetAndLookAhead", 10, 706},
                      ReferenceCase{"BandsShorterThanTheBudget", 10, 300},
                      // Bands start at odd and even addresses in turn: the reader takes
                      // bytes in pairs from an even one.
                      ReferenceCase{"OddBandLength", 10, 703},
                      ReferenceCase{"NoScanStartOrRepair", 100, 720}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
