// Encoder and decoder together: a natural-looking picture must come back close to
// itself at every quantiser level, which only happens when the transform, the scan
// order and the dequantisation of both sides agree.
#include <gtest/gtest.h>

#include <iostream>

#include "host-camera.h"
#include "host-driver.h"
#include "kernel.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "test-picture.h"

namespace {

// One level and camera param pair, with the least PSNR in dB that luma and each chroma plane must
// reach after encoding and decoding.
struct RoundTripCase {
    int level;
    int cameraParam;
    double lumaPsnr;  // at least
    double chromaPsnr;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << "level " << c.level << " camera " << c.cameraParam; }

class OpalRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
protected:
    // Each test starts from a reset kernel and host driver and then loads the module, so camera
    // type 645 can be opened. TearDown unloads and resets again so no driver state reaches the
    // next test.
    void SetUp() override
    {
        kernel::Reset();
        host::ResetHostDriver();
        host::LoadModule();
    }
    void TearDown() override
    {
        host::UnloadModule();
        host::ResetHostDriver();
    }
};

// The output frame of one decode, the view the picture's size.
std::vector<u8> DecodeFrame(const std::vector<u8>& frame, int width, int height, const tools::OpalEncoding& encoding,
                            int flags)
{
    // The camera must be opened with the same camera param the encoder used, or the two sides
    // disagree.
    auto camera = host::Camera::Open(645, encoding.camera_param);
    std::vector<u8> source = frame;
    // Adds 4096 bytes past the last band, so the decoder reading ahead of its position stays
    // inside the buffer.
    source.resize(source.size() + 4096);
    // At 3/2 bytes per pixel the buffer holds full-size luma and quarter-size U and V. For 352
    // samples that is also 528 bytes per interleaved line, so one size serves both layouts.
    std::vector<u8> output(std::size_t(width * height * 3 / 2));
    camera->Decompress({width, height}, {width, height}, {0, 0}, source.data(), output.data(), flags,
                       tools::BandLength(encoding));
    return output;
}

// Splits a planar frame into Y (width*height bytes), then U (a quarter of that), then V up to the
// end. For 352x288 that is 101376, 25344 and 25344 bytes.
tools::YuvPicture DecodePlanar(const std::vector<u8>& frame, int width, int height,
                               const tools::OpalEncoding& encoding)
{
    const std::vector<u8> output = DecodeFrame(frame, width, height, encoding, 1);
    tools::YuvPicture decoded(width, height);
    const auto u = output.begin() + width * height;
    std::copy(output.begin(), u, decoded.y.begin());
    std::copy(u, u + width * height / 4, decoded.u.begin());
    std::copy(u + width * height / 4, output.end(), decoded.v.begin());
    return decoded;
}

TEST_P(OpalRoundTripTest, DecodesToALikenessOfThePicture)
{
    const RoundTripCase c = GetParam();
    const tools::YuvPicture picture = tools::MakeTestPicture(352, 288);
    const tools::OpalEncoding encoding{c.level, c.cameraParam, 0};
    const std::vector<u8> frame = tools::EncodeOpalFrame(picture, encoding);
    // The 288 lines make 72 bands of 4 lines, each exactly the band length the encoding implies,
    // with no header or trailer.
    ASSERT_EQ(frame.size(), std::size_t(72 * tools::BandLength(encoding)));

    const tools::YuvPicture decoded = DecodePlanar(frame, 352, 288, encoding);
    const double y = tools::Psnr(picture.y, decoded.y);
    const double u = tools::Psnr(picture.u, decoded.u);
    const double v = tools::Psnr(picture.v, decoded.v);
    std::cout << "level " << c.level << ", camera_param " << c.cameraParam << ": PSNR Y " << y << " dB, U " << u
              << " dB, V " << v << " dB\n";
    EXPECT_GE(y, c.lumaPsnr);
    EXPECT_GE(u, c.chromaPsnr);
    EXPECT_GE(v, c.chromaPsnr);
}

// Measured on the 352x288 test picture: Y 39.0, 41.8, 42.7, 41.8, 40.9, 38.9, 37.9, 37.2 dB for
// levels 0-7 (level 0 spends the 528-byte budget before the band ends), chroma above 40.
INSTANTIATE_TEST_SUITE_P(Levels, OpalRoundTripTest,
                         ::testing::Values(RoundTripCase{0, 0, 37, 39}, RoundTripCase{1, 0, 40, 40},
                                           RoundTripCase{2, 0, 41, 40}, RoundTripCase{3, 0, 40, 40},
                                           RoundTripCase{4, 0, 39, 40}, RoundTripCase{5, 0, 37, 40},
                                           RoundTripCase{6, 0, 36, 40}, RoundTripCase{7, 0, 35, 40},
                                           RoundTripCase{2, 4, 38, 40}, RoundTripCase{2, 100, 42, 40}),
                         [](const auto& info) {
                             // Builds names such as Level2Param100, unique across the listed
                             // pairs.
                             return "Level" + std::to_string(info.param.level) + "Param" +
                                    std::to_string(info.param.cameraParam);
                         });

// TEST_F borrows the parameterised fixture only for its load and unload. The planar decode of the
// same frame serves as the reference for every interleaved byte.
TEST_F(OpalRoundTripTest, InterleavedLayoutCarriesTheSameSamples)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(352, 64, 7);
    const tools::OpalEncoding encoding{3, 10, 0};
    const std::vector<u8> frame = tools::EncodeOpalFrame(picture, encoding);
    const tools::YuvPicture planar = DecodePlanar(frame, 352, 64, encoding);
    // Lines of 528 bytes: 6-byte groups of 4 luma and 2 chroma samples, U pairs in band
    // lines 0 and 2, V pairs in lines 1 and 3.
    const std::vector<u8> bytes = DecodeFrame(frame, 352, 64, encoding, 0);
    // Luma sample x sits in group x/4 at position x%4. For example, x=5 is byte 6+1 = 7 of its
    // line.
    for (int line = 0; line < 64; ++line)
        for (int x = 0; x < 352; ++x)
            ASSERT_EQ(bytes[std::size_t(line * 528 + x / 4 * 6 + x % 4)], planar.y[std::size_t(line * 352 + x)])
                << x << "," << line;
    for (int n = 0; n < 32; ++n)
        for (int x = 0; x < 176; ++x) {
            // Chroma pair member x sits after the group's 4 luma bytes. For example, x=3 is in
            // group 1 at 6+4+1 = byte 11.
            const int group = x / 2 * 6 + 4 + x % 2;
            const int uLine = n / 2 * 4 + n % 2 * 2;
            const std::size_t chroma = std::size_t(n * 176 + x);
            ASSERT_EQ(bytes[std::size_t(uLine * 528 + group)], planar.u[chroma]) << x << "," << n;
            ASSERT_EQ(bytes[std::size_t((uLine + 1) * 528 + group)], planar.v[chroma]) << x << "," << n;
        }
}

}  // namespace
