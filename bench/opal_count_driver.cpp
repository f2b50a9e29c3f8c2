// The Opal frame of the decoder's instruction counts (see count_instructions.sh): the
// test picture, encoded into a count frame file that the module's ARM program,
// tavix-armv4t, decodes with the shipped object.
//
//   opal_count_driver prepare LEVEL FILE     encodes the test picture at LEVEL into FILE
//   opal_count_driver prepare escapes FILE   writes the worst case, a frame of escapes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "count_frame_file.h"
#include "escape-frames.h"
#include "opal-encoder.h"
#include "tavi-opal.h"
#include "test-picture.h"

namespace {

constexpr int Width = 352;
constexpr int Height = 288;
constexpr int CameraParam = 10;

int Prepare(const char* level, const char* path)
{
    const tools::OpalEncoding encoding{std::atoi(level), CameraParam, 0};
    const std::vector<u8> bands = std::strcmp(level, "escapes") == 0
                                      ? tools::EscapeOpalFrame(CameraParam, opal::SavedBlockSlots)
                                      : tools::EncodeOpalFrame(tools::MakeTestPicture(Width, Height), encoding);
    const CountFrameHeader header{645, CameraParam, 0, TAVI_FLAG_PLANAR, Width, Height,
                                  s32(bands.size() / opal::SavedBlockSlots)};
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(&header, sizeof header, 1, out) != 1 ||
        std::fwrite(bands.data(), 1, bands.size(), out) != bands.size() || std::fclose(out) != 0)
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "prepare") == 0)
        return Prepare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: opal_count_driver prepare LEVEL|escapes FILE\n");
    return 2;
}
