// The module's Jade and Onyx decoders against the plain decoders they were before
// their speed work (reference/plain_jade.cpp), byte for byte over the whole output frame:
// noise bands reach every code, escape, position wrap, accumulator overflow and the
// band's end; encoded frames reach the sparse blocks of natural pictures. The view is
// wider and taller than the picture, so a write outside it shows too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jade-encoder.h"
#include "jade_decode_fixture.h"
#include "module_fixture.h"
#include "plain_jade.h"
#include "test-picture.h"

namespace {

constexpr int Planar = 1;
constexpr int Interleaved = 0;
constexpr int Bayer = 8;

std::string FormName(int flags) { return flags == Bayer ? "Bayer" : flags == Planar ? "Planar" : "Interleaved"; }

std::vector<u8> DecodePlain(JadeWorkTable& table, tavi_coord image, tavi_coord view, tavi_coord offset,
                            const std::vector<u8>& source, int flags, int bandlength)
{
    std::vector<u8> frame(FrameBytes(view, flags), Untouched);
    plain::DecompressFrame(image, view, offset, source.data(), frame.data(), flags, &*table, bandlength);
    return frame;
}

// Noise thinned by ANDing `sparsity` random bytes: more zero bits give more flat blocks,
// ends of blocks and short codes; plain noise gives escapes and wrapped positions.
std::vector<u8> Noise(std::size_t count, unsigned seed, int sparsity)
{
    std::vector<u8> bytes = RandomBytes(count, seed);
    for (int extra = 1; extra < sparsity; ++extra) {
        const std::vector<u8> more = RandomBytes(count, seed * 7919u + unsigned(extra));
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] &= more[i];
    }
    return bytes;
}

struct NoiseCase {
    int type;
    int modeByte;
    int width;
    int flags;
    int bandlength;  // short ones end inside the band's codes
    int sparsity;
};

class JadePlainNoiseTest : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(JadePlainNoiseTest, DecodesAsThePlainDecoder)
{
    const NoiseCase c = GetParam();
    JadeWorkTable table(c.type, u8(c.modeByte));
    const tavi_coord image{c.width, 16}, view{336, 24}, offset{8, 4};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<u8> source = Noise(std::size_t(c.bandlength) * 4, seed, c.sparsity);
        const std::vector<u8> fast = DecodeFrame(table, image, view, offset, source, c.flags, c.bandlength);
        const std::vector<u8> plain = DecodePlain(table, image, view, offset, source, c.flags, c.bandlength);
        ASSERT_EQ(fast, plain) << "seed " << seed;
    }
}

std::vector<NoiseCase> NoiseCases()
{
    std::vector<NoiseCase> cases;
    for (const int flags : {Planar, Interleaved, Bayer}) {
        // The three DC widths of Jade and an Onyx slice, over dense and sparse noise.
        for (const auto& [type, mode] :
             {std::pair{680, 4}, std::pair{675, 2}, std::pair{690, 127}, std::pair{730, 255}})
            for (const int sparsity : {1, 2, 3})
                cases.push_back({type, mode, 320, flags, 600, sparsity});
        // Widths that are not a positive multiple of 16.
        for (const int width : {8, 24, 40, 12, 4, 3, 0, -16})
            cases.push_back({680, 4, width, flags, 200, 2});
        // Bands that end long before their codes do.
        for (const int bandlength : {1, 2, 7, 40})
            cases.push_back({680, 4, 320, flags, bandlength, 2});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Noise, JadePlainNoiseTest, ::testing::ValuesIn(NoiseCases()), [](const auto& info) {
    const NoiseCase& c = info.param;
    return FormName(c.flags) + "Type" + std::to_string(c.type) + "Mode" + std::to_string(c.modeByte) + "Width" +
           (c.width < 0 ? "Minus" + std::to_string(-c.width) : std::to_string(c.width)) + "Band" +
           std::to_string(c.bandlength) + "Sparsity" + std::to_string(c.sparsity);
});

struct EncodedCase {
    int type;
    int modeByte;
    int level;
    int flags;
};

// The encoder takes its camera table from the module the host has loaded.
class JadePlainEncodedTest : public LinkedModuleTest, public ::testing::WithParamInterface<EncodedCase> {};

TEST_P(JadePlainEncodedTest, DecodesAsThePlainDecoder)
{
    const EncodedCase c = GetParam();
    constexpr int Width = 96, Height = 32;
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height);
    const tools::JadeEncoding encoding{c.type, c.modeByte, c.level, 0};
    const auto encoded = c.flags == Bayer ? tools::EncodeJadeFrame(tools::MosaicFromPicture(picture), encoding)
                                          : tools::EncodeJadeFrame(picture, encoding);
    ASSERT_TRUE(encoded);
    JadeWorkTable table(c.type, u8(c.modeByte));
    const tavi_coord image{Width, Height}, view{Width + 16, Height + 8}, offset{16, 4};
    const std::vector<u8> fast = DecodeFrame(table, image, view, offset, encoded->bytes, c.flags, encoded->bandlength);
    const std::vector<u8> plain = DecodePlain(table, image, view, offset, encoded->bytes, c.flags, encoded->bandlength);
    EXPECT_EQ(fast, plain);
}

std::vector<EncodedCase> EncodedCases()
{
    std::vector<EncodedCase> cases;
    for (const int flags : {Planar, Interleaved, Bayer})
        for (const int level : {0, 8, 15}) {
            cases.push_back({680, 4, level, flags});
            cases.push_back({730, 16, level, flags});
        }
    cases.push_back({690, 6, 3, Planar});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encoded, JadePlainEncodedTest, ::testing::ValuesIn(EncodedCases()), [](const auto& info) {
    const EncodedCase& c = info.param;
    return FormName(c.flags) + "Type" + std::to_string(c.type) + "Mode" + std::to_string(c.modeByte) + "Level" +
           std::to_string(c.level);
});

}  // namespace
