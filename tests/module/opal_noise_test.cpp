// Whole frames of noise through the Opal decoder: every code, escape, wrap of the scan
// and overflow of the 32-bit accumulators that random bytes reach. Each case's output
// (both layouts, then the remembered V blocks) is pinned by its hash, recorded from the
// decoder that added whole basis patterns per coefficient, so any rework of the block
// arithmetic must stay exact to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

std::uint64_t Mix(std::uint64_t hash, std::uint32_t value)
{
    return (hash ^ value) * 1099511628211ull;
}

TEST_P(OpalNoiseTest, DecodesToItsRecordedOutput)
{
    const NoiseCase& noise = GetParam();
    std::uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state);
    };
    const int bandLength = opal::BudgetFor(noise.cameraParam);
    std::vector<u8> source(std::size_t(bandLength) * 72 + 64);
    for (u8& byte : source) {
        std::uint32_t bits = next();
        for (int i = 1; i < noise.sparsity; ++i)
            bits &= next();
        byte = u8(bits);
    }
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

}  // namespace
