// tavi-decode's command line and the requests it refuses before decoding anything.
#include <gtest/gtest.h>

#include "decode-request.h"

namespace {

using Arguments = std::vector<std::string>;
using tools::DecodeRequest;
using tools::Refusal;
using tools::Family;

// The types and families the module registers.
const tools::ServedTypes ModuleTypes = {
    {645, Family::Opal}, {646, Family::Opal}, {675, Family::Jade}, {680, Family::Jade}, {690, Family::Jade},
    {720, Family::Onyx}, {730, Family::Onyx}, {740, Family::Onyx}, {750, Family::Onyx}};

// Appends the two positional file names, input then output, after the given options, so each case
// spells only its options. The parser's request hands them back as input and output.
Arguments WithFiles(Arguments options)
{
    options.push_back("in.raw");
    options.push_back("out.yuv");
    return options;
}

// Only type, image and bandlength are given, so the remaining fields show what the parser supplies
// by default. Here the view equals the 352x288 image, the offset is 0, flags is 1 (planar), camera
// param and fill are 0, and frames stays unset. The mode byte is DefaultModeByte.
TEST(DecodeArgumentsTest, DefaultsFillWhatIsNotGiven)
{
    const auto parsed = tools::ParseDecodeArguments(
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "704"}));
    ASSERT_TRUE(std::holds_alternative<DecodeRequest>(parsed));
    const DecodeRequest& request = std::get<DecodeRequest>(parsed);
    EXPECT_EQ(request.type, 645);
    EXPECT_EQ(request.view.x, 352);
    EXPECT_EQ(request.view.y, 288);
    EXPECT_EQ(request.offset.x, 0);
    EXPECT_EQ(request.flags, 1);
    EXPECT_EQ(request.camera_param, 0);
    EXPECT_EQ(request.mode_byte, tools::DefaultModeByte);
    EXPECT_EQ(request.fill, 0);
    EXPECT_FALSE(request.frames.has_value());
    EXPECT_EQ(request.input, "in.raw");
    EXPECT_EQ(request.output, "out.yuv");
}

TEST(DecodeArgumentsTest, ReadsEveryOption)
{
    // Every option is given once, with values away from the defaults. This includes a negative
    // camera param, a mode byte at the top of a byte, and a view larger than the image.
    const auto parsed = tools::ParseDecodeArguments(WithFiles(
        {"--type", "680", "--camera-param", "-3", "--mode-byte", "255", "--image", "320x240", "--view",
         "352x288", "--offset", "16,24", "--flags", "8", "--bandlength", "1000", "--frames", "2", "--fill", "7"}));
    ASSERT_TRUE(std::holds_alternative<DecodeRequest>(parsed));
    const DecodeRequest& request = std::get<DecodeRequest>(parsed);
    EXPECT_EQ(request.camera_param, -3);
    EXPECT_EQ(request.mode_byte, 255);
    EXPECT_EQ(request.image.x, 320);
    EXPECT_EQ(request.view.y, 288);
    EXPECT_EQ(request.offset.y, 24);
    EXPECT_EQ(request.flags, 8);
    EXPECT_EQ(request.frames, 2);
    EXPECT_EQ(request.fill, 7);
    // One band per 4 lines of the 240-line image gives 60 bands, each of 1000 bytes: 60000
    // compressed bytes per frame.
    EXPECT_EQ(tools::CompressedFrameBytes(request), 60 * 1000);
    // Flags 8 asks for the Bayer layout, which gives one byte per view sample for Jade: 352*288 =
    // 101376. Opal falls back to 3/2 bytes per sample, 152064.
    EXPECT_EQ(tools::OutputFrameBytes(request, Family::Jade), 352 * 288);
    EXPECT_EQ(tools::OutputFrameBytes(request, Family::Opal), 352 * 288 * 3 / 2) << "Opal has no Bayer layout";
}

TEST(DecodeArgumentsTest, RefusesMalformedCommandLines)
{
    // Each case holds one fault. The faults are a missing type, image or bandlength, one
    // positional file, a non-numeric type, a size not written WxH, a zero bandlength, a fill above
    // 255, a negative mode byte, zero frames, an unknown option, an option left without its value,
    // and --print-rom given with no decode options.
    const Arguments cases[] = {
        WithFiles({"--image", "352x288", "--bandlength", "704"}),              // no type
        WithFiles({"--type", "645", "--bandlength", "704"}),                   // no image
        WithFiles({"--type", "645", "--image", "352x288"}),                    // no bandlength
        {"--type", "645", "--image", "352x288", "--bandlength", "704", "in"},  // one file
        WithFiles({"--type", "64x", "--image", "352x288", "--bandlength", "704"}),
        WithFiles({"--type", "645", "--image", "352*288", "--bandlength", "704"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "0"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "704", "--fill", "256"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "704", "--mode-byte", "-1"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "704", "--frames", "0"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength", "704", "--colour", "1"}),
        WithFiles({"--type", "645", "--image", "352x288", "--bandlength"}),
        {"--print-rom", "opal"},
    };
    for (const Arguments& arguments : cases) {
        const auto parsed = tools::ParseDecodeArguments(arguments);
        ASSERT_TRUE(std::holds_alternative<Refusal>(parsed)) << ::testing::PrintToString(arguments);
        // Every refusal exits with status 2, and its message must fit on one line.
        EXPECT_EQ(std::get<Refusal>(parsed).status, 2);
        EXPECT_EQ(std::get<Refusal>(parsed).message.find('\n'), std::string::npos);
    }
}

// One request checked against the module's types. A null refusal means the request must be
// accepted. Flags default to planar, because the band rules for the last lines differ by layout.
struct GeometryCase {
    const char* name;
    int type;
    tavi_coord image, view, offset;
    const char* refusal;  // a part of the message, or null when served
    int flags = TAVI_FLAG_PLANAR;
};

void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodeGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

// Builds the request directly, without the command line, with bandlength fixed at 704. It passes
// the request through CheckDecodeRequest with the module's registered types. An accepted case must
// get no refusal. A refused one must get status 2 and a message containing the case's fragment.
TEST_P(DecodeGeometryTest, ServesOrRefuses)
{
    const GeometryCase& c = GetParam();
    DecodeRequest request;
    request.type = c.type;
    request.image = c.image;
    request.view = c.view;
    request.offset = c.offset;
    request.bandlength = 704;
    request.flags = c.flags;
    const auto refusal = tools::CheckDecodeRequest(request, ModuleTypes);
    if (!c.refusal) {
        EXPECT_FALSE(refusal.has_value()) << refusal->message;
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->message.find(c.refusal), std::string::npos) << refusal->message;
    EXPECT_EQ(refusal->status, 2);
}

const GeometryCase geometryCases[] = {
    {"OpalCif", 645, {352, 288}, {352, 288}, {0, 0}, nullptr},
    {"OpalInsideAWiderView", 646, {176, 144}, {400, 300}, {48, 7}, nullptr},
    {"OpalTallerThan288", 645, {352, 292}, {352, 292}, {0, 0}, "at most 288 lines"},
    {"OpalBandPastTheViewEdge", 645, {176, 144}, {400, 300}, {49, 0}, "no room for a 352-sample"},
    {"OpalViewNarrowerThanABand", 646, {320, 240}, {320, 240}, {0, 0}, "no room for a 352-sample"},
    {"JadeWidthMultipleOf16", 680, {320, 240}, {352, 288}, {16, 24}, nullptr},
    {"JadeWidthNotMultipleOf16", 675, {328, 240}, {352, 288}, {0, 0}, "multiple of 16"},
    {"OnyxWidthZero", 750, {0, 240}, {352, 288}, {0, 0}, "between 1 and"},
    {"PictureBelowTheView", 720, {320, 240}, {320, 240}, {0, 4}, "does not fit"},
    {"NegativeOffset", 690, {320, 240}, {352, 288}, {-16, 0}, "does not fit"},
    {"UnknownType", 700, {320, 240}, {320, 240}, {0, 0}, "unknown camera type 700 (known: 645 646 675 680 690 720 730 740 750)"},
    // The last band of a 6-line picture writes lines 4 to 7.
    {"PlanarLastBandBelowTheView", 645, {352, 6}, {352, 6}, {0, 0}, "needs a view of at least 8 lines"},
    {"PlanarLastBandInsideTheView", 645, {352, 6}, {352, 8}, {0, 0}, nullptr},
    {"InterleavedLastBandBelowTheView", 645, {352, 6}, {352, 6}, {0, 0}, nullptr, 0},
};

// The name lambda makes each case's name the test's suffix, so the names must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, DecodeGeometryTest, ::testing::ValuesIn(geometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
