// The module's Opal decoder against the per-coefficient decoder it replaced (kept in
// bench/plain_opal.h as the benchmarks' baseline), on random frames: every layout,
// camera_param class and band length, and bands that run into their budget anywhere.
// The frame is followed by zero bytes, which the module supplies past the frame's end
// and the plain decoder reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plain_opal.h"

namespace {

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
    std::uint64_t state = 0x9e3779b97f4a7c15ull ^ std::uint64_t(reference.bandLength);
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state);
    };
    const tavi_coord image{352, 288}, view{352, 288}, offset{0, 0};
    static opal::CameraTable table;
    for (int frame = 0; frame < 12; ++frame) {
        // Sparser frames reach further into their bands before the budget ends them.
        const int sparsity = 1 + frame % 4;
        std::vector<u8> source(std::size_t(reference.bandLength) * 72 + 1024, 0);
        for (std::size_t i = 0; i < std::size_t(reference.bandLength) * 72; ++i) {
            std::uint32_t bits = next();
            for (int k = 1; k < sparsity; ++k)
                bits &= next();
            source[i] = u8(bits);
        }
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
                      ReferenceCase{"NoScanStartOrRepair", 100, 720}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
