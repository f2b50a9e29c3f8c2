// The virtual camera's V4L1 records against the camera layer's: each side has
// its own definitions, and every field must sit at the same place in both.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "v4l1.h"
#include "v4l1_records.h"

namespace {

// Holds one field's offset in the simulator's copy of a record (sim::v4l1) and in the global
// definition from v4l1.h.
struct Placement {
    const char* field;
    std::size_t served;  // where the virtual camera puts it
    std::size_t client;  // where the camera layer looks for it
};

void PrintTo(const Placement& p, std::ostream* out)
{
    *out << p.field;
}

// Builds a Placement named record_field, for example "video_window_clips", from offsetof on both
// definitions. The name is also the test's name suffix.
#define PLACEMENT(record, field) \
    Placement { #record "_" #field, offsetof(sim::v4l1::record, field), offsetof(::record, field) }

class RecordLayoutTest : public ::testing::TestWithParam<Placement> {};

TEST_P(RecordLayoutTest, FieldSitsAtTheSamePlaceOnBothSides)
{
    // A mismatch means the simulator would write that field where the camera layer does not read
    // it.
    EXPECT_EQ(GetParam().served, GetParam().client);
}

// One test instance runs for each listed field.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordLayoutTest,
    ::testing::Values(PLACEMENT(video_capability, name), PLACEMENT(video_capability, type),
                      PLACEMENT(video_capability, channels), PLACEMENT(video_capability, audios),
                      PLACEMENT(video_capability, maxwidth), PLACEMENT(video_capability, maxheight),
                      PLACEMENT(video_capability, minwidth), PLACEMENT(video_capability, minheight),
                      PLACEMENT(video_window, x), PLACEMENT(video_window, y), PLACEMENT(video_window, width),
                      PLACEMENT(video_window, height), PLACEMENT(video_window, chromakey),
                      PLACEMENT(video_window, flags), PLACEMENT(video_window, clips),
                      PLACEMENT(video_window, clipcount), PLACEMENT(video_picture, brightness),
                      PLACEMENT(video_picture, hue), PLACEMENT(video_picture, colour),
                      PLACEMENT(video_picture, contrast), PLACEMENT(video_picture, whiteness),
                      PLACEMENT(video_picture, depth), PLACEMENT(video_picture, palette)),
    [](const auto& info) { return std::string(info.param.field); });

// Matching offsets alone miss differences in trailing padding, so the record sizes are compared as
// well. The request numbers must match too, or the simulator would not recognise the camera
// layer's calls.
TEST(RecordSizeTest, RecordsAndRequestsAgree)
{
    EXPECT_EQ(sizeof(sim::v4l1::video_capability), sizeof(::video_capability));
    EXPECT_EQ(sizeof(sim::v4l1::video_window), sizeof(::video_window));
    EXPECT_EQ(sizeof(sim::v4l1::video_picture), sizeof(::video_picture));
    EXPECT_EQ(sim::v4l1::VIDIOCGCAP, VIDIOCGCAP);
    EXPECT_EQ(sim::v4l1::VIDIOCGWIN, VIDIOCGWIN);
    EXPECT_EQ(sim::v4l1::VIDIOCSWIN, VIDIOCSWIN);
    EXPECT_EQ(sim::v4l1::VIDIOCGPICT, VIDIOCGPICT);
    EXPECT_EQ(sim::v4l1::VIDIOCSPICT, VIDIOCSPICT);
}

}  // namespace
