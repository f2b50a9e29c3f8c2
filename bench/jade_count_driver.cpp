// The Jade and Onyx frames of the decoder's instruction counts (see
// count_instructions.sh): the test picture at 320x240, the handheld's screen size,
// encoded into a count frame file that the module's ARM program, tavix-armv4t, decodes
// with the shipped object.
//
//   jade_count_driver prepare TYPE MODE_BYTE LEVEL FORM FILE
//       encodes the test picture into FILE; FORM is planar, interleaved or bayer, or
//       escapes for the worst case: a frame of escapes for planar output, its bands as
//       long as the planar frame's at LEVEL
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "count_frame_file.h"
#include "escape-frames.h"
#include "jade-encoder.h"
#include "tavi-jade.h"
#include "test-picture.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

std::optional<s32> FlagsOf(const char* form)
{
    if (std::strcmp(form, "planar") == 0)
        return TAVI_FLAG_PLANAR;
    if (std::strcmp(form, "interleaved") == 0)
        return 0;
    if (std::strcmp(form, "bayer") == 0)
        return TAVI_FLAG_BAYER;
    if (std::strcmp(form, "escapes") == 0)
        return TAVI_FLAG_PLANAR;
    return std::nullopt;
}

int Prepare(int type, int modeByte, int level, const char* form, const char* path)
{
    const std::optional<s32> flags = FlagsOf(form);
    if (!flags)
        return 2;
    const tools::JadeEncoding encoding{type, modeByte, level, 0};
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height);
    std::optional<tools::JadeFrame> encoded =
        *flags == TAVI_FLAG_BAYER ? tools::EncodeJadeFrame(tools::MosaicFromPicture(picture), encoding)
                                  : tools::EncodeJadeFrame(picture, encoding);
    if (!encoded)
        return 1;
    if (std::strcmp(form, "escapes") == 0)
        encoded = tools::EscapeJadeFrame(*tools::ModuleJadeTable(encoding), Width, Height, encoded->bandlength);
    const CountFrameHeader header{type, 0, modeByte, *flags, Width, Height, encoded->bandlength};
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(&header, sizeof header, 1, out) != 1 ||
        std::fwrite(encoded->bytes.data(), 1, encoded->bytes.size(), out) != encoded->bytes.size() ||
        std::fclose(out) != 0)
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "prepare") == 0)
        return Prepare(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    std::fprintf(stderr, "usage: jade_count_driver prepare TYPE MODE_BYTE LEVEL planar|interleaved|bayer|escapes FILE\n");
    return 2;
}
