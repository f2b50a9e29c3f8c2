// The Jade and Onyx encoder against the module's decoder: a natural-looking picture
// must come back close to itself in every output form, which only happens when the
// transform, the scan order, the level codes, escapes and shifts of both sides agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "decode-request.h"
#include "jade-encoder.h"
#include "host-camera.h"
#include "host-driver.h"
#include "kernel.h"
#include "module-loader.h"
#include "test-picture.h"

namespace {

constexpr int Width = 160;
constexpr int Height = 96;
constexpr int Planar = 1;
constexpr int Interleaved = 0;
constexpr int Bayer = 8;

// The module loaded for one test, as the host driver has it beside it.
class LoadedModule {
public:
    LoadedModule()
    {
        kernel::Reset();
        host::ResetHostDriver();
        EXPECT_EQ(host::LoadModule(), 0) << host::LoadError();
    }
    ~LoadedModule()
    {
        host::UnloadModule();
        host::ResetHostDriver();
    }
};

class JadeRoundTrip {
public:
    // The whole output frame of one decode through the type's registered record, the view
    // the picture's size.
    static std::vector<u8> Decode(const tools::JadeFrame& frame, const tools::JadeEncoding& encoding, int width,
                                  int height, int flags)
    {
        auto camera = host::Camera::Open(encoding.type, 0, {0, 0, u8(encoding.mode_byte)});
        const std::size_t pixels = std::size_t(width * height);
        std::vector<u8> output(flags == Bayer ? pixels : pixels * 3 / 2);
        const tavi_coord image{width, height}, offset{0, 0};
        camera->Decompress(image, image, offset, frame.bytes.data(), output.data(), flags, frame.bandlength);
        return output;
    }


    static tools::YuvPicture Planes(const std::vector<u8>& planar, int width, int height)
    {
        tools::YuvPicture decoded(width, height);
        const auto u = planar.begin() + width * height;
        const auto v = u + std::ptrdiff_t(decoded.u.size());
        std::copy(planar.begin(), u, decoded.y.begin());
        std::copy(u, v, decoded.u.begin());
        std::copy(v, v + std::ptrdiff_t(decoded.v.size()), decoded.v.begin());
        return decoded;
    }

    // The planar frame that the interleaved layout's lines hold: 6-byte groups of 4 luma
    // and 2 chroma samples, U pairs in band lines 0 and 2, V pairs in lines 1 and 3.
    static std::vector<u8> FromInterleaved(const std::vector<u8>& bytes, int width, int height)
    {
        tools::YuvPicture picture(width, height);
        const int line = width * 3 / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.y[std::size_t(y * width + x)] = bytes[std::size_t(y * line + x / 4 * 6 + x % 4)];
        for (int n = 0; n < height / 2; ++n)
            for (int x = 0; x < width / 2; ++x) {
                const int at = (n / 2 * 4 + n % 2 * 2) * line + x / 2 * 6 + 4 + x % 2;
                picture.u[std::size_t(n * width / 2 + x)] = bytes[std::size_t(at)];
                picture.v[std::size_t(n * width / 2 + x)] = bytes[std::size_t(at + line)];
            }
        std::vector<u8> planar = picture.y;
        planar.insert(planar.end(), picture.u.begin(), picture.u.end());
        planar.insert(planar.end(), picture.v.begin(), picture.v.end());
        return planar;
    }

private:
    LoadedModule module_;
};

struct RoundTripCase {
    const char* name;
    int type;
    int modeByte;
    int level;
    int flags;
    double lumaPsnr;  // at least; luma or the whole mosaic
    double chromaPsnr;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class JadeRoundTripTest : public ::testing::TestWithParam<RoundTripCase>, public JadeRoundTrip {};

TEST_P(JadeRoundTripTest, DecodesToALikenessOfThePicture)
{
    const RoundTripCase& c = GetParam();
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height, 3);
    const tools::JadeEncoding encoding{c.type, c.modeByte, c.level, 0};
    if (c.flags == Bayer) {
        const tools::BayerMosaic mosaic = tools::MosaicFromPicture(picture);
        const auto frame = tools::EncodeJadeFrame(mosaic, encoding);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->bytes.size(), std::size_t(Height / 4 * frame->bandlength));
        const double psnr = tools::Psnr(mosaic.samples, Decode(*frame, encoding, Width, Height, Bayer));
        std::cout << c.name << ": bandlength " << frame->bandlength << ", PSNR " << psnr << " dB\n";
        EXPECT_GE(psnr, c.lumaPsnr);
        return;
    }
    const auto frame = tools::EncodeJadeFrame(picture, encoding);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->bytes.size(), std::size_t(Height / 4 * frame->bandlength));
    std::vector<u8> output = Decode(*frame, encoding, Width, Height, c.flags);
    if (c.flags == Interleaved)
        output = FromInterleaved(output, Width, Height);
    const tools::YuvPicture decoded = Planes(output, Width, Height);
    const double y = tools::Psnr(picture.y, decoded.y);
    const double u = tools::Psnr(picture.u, decoded.u);
    const double v = tools::Psnr(picture.v, decoded.v);
    std::cout << c.name << ": bandlength " << frame->bandlength << ", PSNR Y " << y << " dB, U " << u << " dB, V "
              << v << " dB\n";
    EXPECT_GE(y, c.lumaPsnr);
    EXPECT_GE(u, c.chromaPsnr);
    EXPECT_GE(v, c.chromaPsnr);
}

// Jade mode bytes 4, 2 and 6 give DC widths 8, 7 and 6 at compression index 0; 124 is
// index 15. Onyx mode byte 16 gives DC width 8 at index 0, 255 width 6 at index 7.
// Measured on the 160x96 test picture: luma 47.7, 45.8, 43.7, 47.7, 42.4, 37.7, 30.6,
// 46.9, 47.5 and 30.0 dB in this order, the mosaics 45.2 and 36.6 dB.
INSTANTIATE_TEST_SUITE_P(
    Cameras, JadeRoundTripTest,
    ::testing::Values(RoundTripCase{"JadePlanarLevel0", 680, 4, 0, Planar, 45, 45},
                      RoundTripCase{"JadePlanarLevel8", 680, 4, 8, Planar, 43, 45},
                      RoundTripCase{"JadePlanarLevel14", 680, 4, 14, Planar, 41, 40},
                      RoundTripCase{"JadePlanarLevel15", 675, 4, 15, Planar, 45, 45},
                      RoundTripCase{"JadeDc7", 690, 2, 4, Planar, 40, 40},
                      RoundTripCase{"JadeDc6", 680, 6, 4, Planar, 35, 35},
                      RoundTripCase{"JadeIndex15", 680, 124, 12, Planar, 28, 35},
                      RoundTripCase{"JadeInterleaved", 680, 4, 4, Interleaved, 44, 44},
                      RoundTripCase{"OnyxPlanar", 720, 16, 4, Planar, 44, 44},
                      RoundTripCase{"OnyxIndex7Dc6", 750, 255, 8, Interleaved, 25, 30},
                      RoundTripCase{"JadeBayer", 680, 4, 4, Bayer, 41, 0},
                      RoundTripCase{"OnyxBayer", 740, 8, 8, Bayer, 34, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class JadeBandLengthTest : public ::testing::Test, public JadeRoundTrip {};

// Longer bands decode the same: every band's codes end before the reader's look-ahead
// reaches the band's end.
TEST_F(JadeBandLengthTest, PaddedBandsDecodeAlike)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height, 5);
    const tools::JadeEncoding encoding{680, 4, 2, 0};
    const tools::JadeFrame frame = *tools::EncodeJadeFrame(picture, encoding);
    const tools::JadeFrame padded = tools::WithBandLength(frame, frame.bandlength + 37);
    EXPECT_EQ(Decode(frame, encoding, Width, Height, Planar), Decode(padded, encoding, Width, Height, Planar));
    const tools::BayerMosaic mosaic = tools::MosaicFromPicture(picture);
    const tools::JadeFrame bayer = *tools::EncodeJadeFrame(mosaic, encoding);
    EXPECT_EQ(Decode(bayer, encoding, Width, Height, Bayer),
              Decode(tools::WithBandLength(bayer, bayer.bandlength + 37), encoding, Width, Height, Bayer));
}

// A band length below what the picture needs: the encoder spends fewer bits and the
// decode is coarser, but still the picture, and again every band ends in time.
TEST_F(JadeBandLengthTest, AShortBandLengthIsFilledWithTheBestCodingThatFits)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height, 5);
    const tools::JadeFrame fitted = *tools::EncodeJadeFrame(picture, {680, 4, 0, 0});
    const tools::JadeEncoding shorter{680, 4, 0, fitted.bandlength / 2};
    const tools::JadeFrame frame = *tools::EncodeJadeFrame(picture, shorter);
    ASSERT_EQ(frame.bandlength, fitted.bandlength / 2);
    ASSERT_EQ(frame.bytes.size(), std::size_t(Height / 4 * frame.bandlength));
    const std::vector<u8> output = Decode(frame, shorter, Width, Height, Planar);
    const tools::YuvPicture decoded = Planes(output, Width, Height);
    const double fullPsnr =
        tools::Psnr(picture.y, Planes(Decode(fitted, shorter, Width, Height, Planar), Width, Height).y);
    const double shortPsnr = tools::Psnr(picture.y, decoded.y);
    std::cout << "bandlength " << fitted.bandlength << ": Y " << fullPsnr << " dB; " << frame.bandlength << ": Y "
              << shortPsnr << " dB\n";
    EXPECT_LT(shortPsnr, fullPsnr);
    EXPECT_GT(shortPsnr, 28);
    EXPECT_EQ(output, Decode(tools::WithBandLength(frame, frame.bandlength + 9), shorter, Width, Height, Planar));
}

// A band far longer than the picture needs (over 512 MB, whose room in bits passes
// 32 bits) is coded as the fitted band is, then padded.
// The encoder takes its camera table from the module the host loaded.
class JadeEncoderTest : public ::testing::Test {
    LoadedModule module_;
};

TEST_F(JadeEncoderTest, AVastBandLengthCodesAsTheFittedOne)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(16, 4, 5);
    const auto fitted = tools::EncodeJadeFrame(picture, {680, 4, 0, 0});
    const auto vast = tools::EncodeJadeFrame(picture, {680, 4, 0, 536870915});
    ASSERT_TRUE(fitted && vast);
    ASSERT_EQ(vast->bytes.size(), 536870915u);
    EXPECT_TRUE(std::equal(fitted->bytes.begin(), fitted->bytes.end(), vast->bytes.begin()));
}

TEST_F(JadeEncoderTest, MakesNoBandsForOtherCameraTypes)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(32, 8);
    for (const int type : {645, 646, 700})
        EXPECT_FALSE(tools::EncodeJadeFrame(picture, {type, 4, 0, 0})) << type;
}

}  // namespace
