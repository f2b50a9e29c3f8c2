// Colour pictures of the decoders' output frames, PNG files, and the round trip a user
// makes: a PNG through tavi-encode and tavi-decode --png back to a PNG.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "capture.h"
#include "jade-encoder.h"
#include "png-file.h"
#include "rgb-picture.h"
#include "test-picture.h"
#include "tool-run.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScratchDir;
using tools::FrameForm;
using tools::RgbPicture;
using toolrun::Bytes;
using toolrun::RunTool;
using toolrun::ToolRun;

// An 8x8 picture of four flat 4x4 quadrants.
constexpr u8 QuadrantColours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 60, 210}, {200, 200, 200}};

// Three bytes per pixel, row by row. The quadrant index line/4*2 + x/4 runs 0 and 1 across the top
// half and 2 and 3 across the bottom half.
RgbPicture Quadrants()
{
    RgbPicture picture{8, 8, std::vector<u8>(8 * 8 * 3)};
    for (int line = 0; line < 8; ++line)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb[std::size_t(3 * (line * 8 + x) + c)] = QuadrantColours[line / 4 * 2 + x / 4][c];
    return picture;
}

// The quadrants as the decoders lay out each form.
std::vector<u8> FrameOf(const RgbPicture& rgb, FrameForm form)
{
    // Goes through FromRgb first, so the planar and interleaved frames carry the rounding of the
    // RGB-to-YUV step.
    const tools::YuvPicture yuv = tools::FromRgb(rgb.width, rgb.height, rgb.rgb);
    std::vector<u8> frame;
    if (form == FrameForm::Planar) {
        frame = yuv.y;
        frame.insert(frame.end(), yuv.u.begin(), yuv.u.end());
        frame.insert(frame.end(), yuv.v.begin(), yuv.v.end());
    } else if (form == FrameForm::Interleaved) {
        // Each line is width/4 groups of 4 luma bytes then 2 chroma bytes. Even lines take U and
        // odd lines take V, both from chroma row line/2, so an 8-wide line is 12 bytes.
        for (int line = 0; line < yuv.height; ++line)
            for (int group = 0; group < yuv.width / 4; ++group) {
                for (int x = 4 * group; x < 4 * group + 4; ++x)
                    frame.push_back(yuv.Luma(x, line));
                for (int x = 2 * group; x < 2 * group + 2; ++x)
                    frame.push_back(yuv.Chroma(line % 2 ? yuv.v : yuv.u, x, line / 2));
            }
    } else {
        // MosaicFromPicture only sizes the frame here, one byte per pixel, since the loop below
        // overwrites every byte.
        frame = tools::MosaicFromPicture(yuv).samples;
        // The mosaic of the RGB picture itself: each pixel's own colour.
        for (int line = 0; line < rgb.height; ++line)
            for (int x = 0; x < rgb.width; ++x) {
                // Green (index 1) where x+line is even, red on the remaining samples of even
                // lines, blue on those of odd lines. For example, (0,0) is green, (1,0) red and
                // (0,1) blue.
                const int colour = (x + line) % 2 == 0 ? 1 : line % 2 == 0 ? 0 : 2;
                frame[std::size_t(line * rgb.width + x)] = rgb.rgb[std::size_t(3 * (line * rgb.width + x) + colour)];
            }
    }
    return frame;
}

struct FormCase {
    const char* name;
    FrameForm form;
    // The largest difference allowed per colour byte.
    int tolerance;  // per colour
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class RgbFromFrameTest : public ::testing::TestWithParam<FormCase> {};

// Inside each quadrant (away from its edges, where a demosaic mixes neighbours) the
// colours come back.
TEST_P(RgbFromFrameTest, GivesBackEachQuadrantsColour)
{
    // The quadrant edges fall on multiples of 4, so no 2x2 chroma block straddles two colours.
    // Planar and interleaved frames are then off only by conversion rounding, within 2.
    const FormCase& c = GetParam();
    const std::vector<u8> frame = FrameOf(Quadrants(), c.form);
    const RgbPicture picture = tools::RgbFromFrame(frame.data(), frame.size(), 8, 8, c.form);
    for (int line = 0; line < 8; ++line)
        for (int x = 0; x < 8; ++x) {
            if (c.form == FrameForm::Bayer && (x % 4 == 0 || x % 4 == 3 || line % 4 == 0 || line % 4 == 3))
                continue;
            for (int colour = 0; colour < 3; ++colour)
                EXPECT_NEAR(picture.rgb[std::size_t(3 * (line * 8 + x) + colour)],
                            QuadrantColours[line / 4 * 2 + x / 4][colour], c.tolerance)
                    << x << "," << line << " colour " << colour;
        }
}

INSTANTIATE_TEST_SUITE_P(Forms, RgbFromFrameTest,
                         ::testing::Values(FormCase{"Planar", FrameForm::Planar, 2},
                                           FormCase{"Interleaved", FrameForm::Interleaved, 2},
                                           FormCase{"Bayer", FrameForm::Bayer, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame shorter than its size says (an odd view) reads grey and black past its end.
TEST(RgbFromFrameTest, ReadsNothingPastTheFrame)
{
    // 7*5*3/2 is 52 bytes for an odd 7x5 view. Each form must still return a full 7x5 RGB picture
    // of 105 bytes.
    const std::vector<u8> frame(7 * 5 * 3 / 2, 200);
    for (const FrameForm form : {FrameForm::Planar, FrameForm::Interleaved, FrameForm::Bayer})
        EXPECT_EQ(tools::RgbFromFrame(frame.data(), frame.size(), 7, 5, form).rgb.size(), 7u * 5 * 3);
}

TEST(PngFileTest, WritesAndReadsBackExactly)
{
    const RgbPicture picture = Quadrants();
    // The second argument of DecodePng is the largest width and height it takes, 8 here, as the
    // AbsurdWidth message shows.
    const auto png = tools::EncodePng(picture);
    ASSERT_TRUE(std::holds_alternative<std::vector<u8>>(png)) << std::get<std::string>(png);
    const std::vector<u8>& bytes = std::get<std::vector<u8>>(png);
    ASSERT_TRUE(tools::LooksLikePng(bytes));
    const auto read = tools::DecodePng(bytes, 8);
    ASSERT_TRUE(std::holds_alternative<RgbPicture>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<RgbPicture>(read).rgb, picture.rgb);
}

struct BadPngCase {
    const char* name;
    void (*spoil)(std::vector<u8>& bytes);
    const char* reason;
};

void PrintTo(const BadPngCase& c, std::ostream* os) { *os << c.name; }

// The header's width, with the header's check sum made to agree.
void ClaimWidth(std::vector<u8>& bytes, u32 width)
{
    // The PNG header chunk's data begins at byte 16, after the 8-byte signature and the chunk's
    // length and type. Its first 4 bytes are the width, big-endian.
    for (int at = 0; at < 4; ++at)
        bytes[std::size_t(16 + at)] = u8(width >> (24 - 8 * at));
    // The chunk check sum covers the 4-byte type and the 13 data bytes, 17 bytes from byte 12, and
    // is stored at bytes 29 to 32. Without it the width change would be refused for its check sum,
    // not its size.
    const u32 crc = u32(crc32(0, bytes.data() + 12, 17));
    for (int at = 0; at < 4; ++at)
        bytes[std::size_t(29 + at)] = u8(crc >> (24 - 8 * at));
}

// An empty reason is found in any message, so CutShort and DataSpoilt only need some refusal.
// DataSpoilt keeps the signature, header chunk and the next chunk's length and type (the first 41
// bytes), and also the last 12 bytes, the size of an empty IEND chunk.
const BadPngCase badPngs[] = {
    {"AbsurdWidth", [](std::vector<u8>& bytes) { ClaimWidth(bytes, 100000); }, "at most 8 either way"},
    {"CutShort", [](std::vector<u8>& bytes) { bytes.resize(bytes.size() / 2); }, ""},
    {"DataSpoilt", [](std::vector<u8>& bytes) { std::fill(bytes.begin() + 41, bytes.end() - 12, 0x55); }, ""},
    // A text chunk after the header that claims 2 GiB: refused by its length, not allocated.
    {"TextClaimingTwoGibibytes",
     [](std::vector<u8>& bytes) {
         // A big-endian length of 0x7FFFFFFF, the tEXt type and a keyword, inserted at byte 33,
         // right after the header chunk.
         const u8 chunk[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
         bytes.insert(bytes.begin() + 33, std::begin(chunk), std::end(chunk));
     },
     "chunk data is too large"},
};

class PngFileRefusalTest : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(PngFileRefusalTest, SaysWhy)
{
    // Each case spoils a freshly encoded quadrant PNG, so no case sees another's changes.
    std::vector<u8> bytes = std::get<std::vector<u8>>(tools::EncodePng(Quadrants()));
    GetParam().spoil(bytes);
    const auto read = tools::DecodePng(bytes, 8);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_NE(std::get<std::string>(read).find(GetParam().reason), std::string::npos) << std::get<std::string>(read);
    // Matters for the cases with an empty reason, where the find above always succeeds.
    EXPECT_FALSE(std::get<std::string>(read).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PngFileRefusalTest, ::testing::ValuesIn(badPngs),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase {
    const char* name;
    int width;
    int height;
    const char* encode;  // options of tavi-encode
    // The decode options leave out --image and --bandlength, which the test builds from the case's
    // size and the encoder's output.
    const char* decode;  // options of tavi-decode besides the image, band length and --png
    double psnr;         // at least, over the three colours
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PngRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// A PNG in, a PNG out that looks like it.
TEST_P(PngRoundTripTest, LooksLikeThePictureItCameFrom)
{
    const RoundTripCase& c = GetParam();
    ScratchDir dir;
    // Builds the test picture's planar frame and turns it into RGB, so the reference picture is
    // what the decoder would show for an exact frame. It is written as in.png.
    const tools::YuvPicture yuv = tools::MakeTestPicture(c.width, c.height, 4);
    std::vector<u8> planar = yuv.y;
    planar.insert(planar.end(), yuv.u.begin(), yuv.u.end());
    planar.insert(planar.end(), yuv.v.begin(), yuv.v.end());
    const RgbPicture original = tools::RgbFromFrame(planar.data(), planar.size(), c.width, c.height, FrameForm::Planar);
    testsupport::WriteFile(dir / "in.png", std::get<std::vector<u8>>(tools::EncodePng(original)));

    const ToolRun encoded =
        RunTool(TAVI_ENCODE, dir, std::string(c.encode) + " " + (dir / "in.png") + " " + (dir / "out.raw"));
    ASSERT_EQ(encoded.status, 0) << encoded.errors;
    // Opal bands have the camera's budget; Jade and Onyx print theirs.
    int bandlength = 0;
    // Jade and Onyx print "bandlength N". For Opal, the raw file size is divided by the band count
    // (height+3)/4; for example, 32 lines make 8 bands.
    if (std::sscanf(encoded.output.c_str(), "bandlength %d", &bandlength) != 1)
        bandlength = int(ReadFile(dir / "out.raw").size() / std::size_t((c.height + 3) / 4));
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const ToolRun decoded = RunTool(TAVI_DECODE, dir, std::string(c.decode) + " --image " + size + " --bandlength " +
                                                      std::to_string(bandlength) + " --png " + (dir / "out.png") +
                                                      " " + (dir / "out.raw") + " " + (dir / "out.yuv"));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    // 8192 is the encoder's largest side, so the limit never refuses a picture the tools could
    // make.
    const auto png = tools::DecodePng(Bytes(ReadFile(dir / "out.png")), 8192);
    ASSERT_TRUE(std::holds_alternative<RgbPicture>(png)) << std::get<std::string>(png);
    const RgbPicture& picture = std::get<RgbPicture>(png);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    // The PSNR is taken over all RGB bytes together, so one colour plane alone can fall below the
    // bound.
    EXPECT_GT(tools::Psnr(original.rgb, picture.rgb), c.psnr);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PngRoundTripTest,
    ::testing::Values(RoundTripCase{"OpalPlanar", 352, 32, "--type 645 --level 1", "--type 645 --flags 1", 28},
                      RoundTripCase{"OnyxInterleaved", 64, 32, "--type 730 --level 2",
                                    "--type 730 --mode-byte 4 --flags 0", 28},
                      RoundTripCase{"JadeBayer", 64, 32, "--type 675 --level 2 --bayer",
                                    "--type 675 --mode-byte 4 --flags 8", 22}),
    [](const auto& info) { return std::string(info.param.name); });

// No frame, no picture: nothing is written.
TEST(PngRoundTripTest, RefusesAPictureOfNoFrame)
{
    ScratchDir dir;
    testsupport::WriteFile(dir / "in.raw", std::vector<u8>(704));
    // --frames 0 is refused with status 2 before any decoding, and neither the PNG nor the YUV
    // output file may be created.
    EXPECT_EQ(RunTool(TAVI_DECODE, dir,
                      "--type 645 --image 352x4 --bandlength 704 --frames 0 --png " + (dir / "out.png") + " " +
                          (dir / "in.raw") + " " + (dir / "out.yuv"))
                  .status,
              2);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.yuv"));
}

}  // namespace
