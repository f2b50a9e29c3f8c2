// The worst-case frames of the benchmarks: every block of every band is decoded (no
// band ends early, so the frame costs what its escapes cost), and the module's
// decoders give what the plain decoders give on them.
#include <gtest/gtest.h>

#include "escape-frames.h"
#include "module_fixture.h"
#include "plain_jade.h"
#include "plain_opal.h"
#include "tavi-opal.h"

namespace {

using EscapeFramesTest = LoadedModuleTest;

constexpr int Planar = 1;

// The planar output of a decode into a frame first filled with `fill`.
template <class Decode>
std::vector<u8> Decoded(int width, int height, u8 fill, Decode decode)
{
    std::vector<u8> output(std::size_t(width * height * 3 / 2), fill);
    decode(output.data());
    return output;
}

TEST_F(EscapeFramesTest, OpalFrameIsDecodedWholeAsByThePlainDecoder)
{
    constexpr int Width = 352, Height = 288, CameraParam = 10;
    std::vector<u8> source = tools::EscapeOpalFrame(CameraParam, Height / 4);
    const int bandlength = opal::BudgetFor(CameraParam);
    ASSERT_EQ(source.size(), std::size_t(Height / 4 * bandlength));
    source.resize(source.size() + 2);
    const tavi_coord image{Width, Height}, offset{0, 0};
    auto camera = host::Camera::Open(645, CameraParam);
    auto module = [&](u8* out) {
        camera->Decompress(image, image, offset, source.data(), out, Planar, bandlength);
    };
    // Every byte written: two decodes into differently filled frames agree.
    const std::vector<u8> fast = Decoded(Width, Height, 0, module);
    EXPECT_EQ(fast, Decoded(Width, Height, 0xff, module));

    plain::BuildOpalTables();
    opal::CameraTable table{};
    tavix_init_decompress_Opal(645, CameraParam, nullptr, &table);
    EXPECT_EQ(fast, Decoded(Width, Height, 0, [&](u8* out) {
                  plain::DecompressOpal(&image, &image, &offset, source.data(), out, Planar, &table, bandlength);
              }));
}

TEST_F(EscapeFramesTest, JadeFrameIsDecodedWholeAsByThePlainDecoder)
{
    constexpr int Width = 320, Height = 240, Bandlength = 1000;
    for (const auto& [type, mode] : {std::pair{680, 4}, std::pair{730, 16}}) {
        auto camera = host::Camera::Open(type, 0, {0, 0, u8(mode)});
        const auto& table = *reinterpret_cast<const jade_table*>(camera->WorkTable().data());
        const tools::JadeFrame frame = tools::EscapeJadeFrame(table, Width, Height, Bandlength);
        ASSERT_EQ(frame.bytes.size(), std::size_t(Height / 4 * Bandlength));
        const tavi_coord image{Width, Height}, offset{0, 0};
        auto module = [&](u8* out) {
            camera->Decompress(image, image, offset, frame.bytes.data(), out, Planar, Bandlength);
        };
        const std::vector<u8> fast = Decoded(Width, Height, 0, module);
        EXPECT_EQ(fast, Decoded(Width, Height, 0xff, module)) << type;
        EXPECT_EQ(fast, Decoded(Width, Height, 0, [&](u8* out) {
                      plain::DecompressFrame(image, image, offset, frame.bytes.data(), out, Planar, &table,
                                             Bandlength);
                  })) << type;
    }
}

}  // namespace
