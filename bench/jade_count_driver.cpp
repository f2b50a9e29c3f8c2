// The Jade and Onyx frame decoder once, for counting the instructions it executes
// under emulation (see count_instructions.sh). The picture is 320x240, the handheld's
// screen size.
//
//   jade-count-driver prepare TYPE MODE_BYTE LEVEL FORM FILE
//       encodes the test picture into FILE; FORM is planar, interleaved or bayer
//   jade-count-driver run FILE     sets up the camera, then decodes FILE once
//   jade-count-driver none FILE    reads FILE and sets up the same, decodes nothing
//
// FILE starts with a header of four 32-bit words (type, mode byte, decompress flags,
// band length) followed by the bands. Encoding runs apart from the counted runs: under
// single-stepping it would take minutes. A run prints a hash of the frame, so that two
// builds can be compared.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "frame_hash.h"
#include "jade-encoder.h"
#include "tavi-jade.h"
#include "test-picture.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

struct Header {
    s32 type;
    s32 modeByte;
    s32 flags;
    s32 bandlength;
};

// Big enough for the longest bands the encoder makes at this size.
u8 file[sizeof(Header) + Width * Height * 4];
u8 frame[Width * Height * 3 / 2];
alignas(4) u8 table[jade::TableSize];

std::optional<s32> FlagsOf(const char* form)
{
    if (std::strcmp(form, "planar") == 0)
        return TAVI_FLAG_PLANAR;
    if (std::strcmp(form, "interleaved") == 0)
        return 0;
    if (std::strcmp(form, "bayer") == 0)
        return TAVI_FLAG_BAYER;
    return std::nullopt;
}

int Prepare(int type, int modeByte, int level, const char* form, const char* path)
{
    const std::optional<s32> flags = FlagsOf(form);
    if (!flags)
        return 2;
    const tools::JadeEncoding encoding{type, modeByte, level, 0};
    const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height);
    const std::optional<tools::JadeFrame> encoded =
        *flags == TAVI_FLAG_BAYER ? tools::EncodeJadeFrame(tools::MosaicFromPicture(picture), encoding)
                                  : tools::EncodeJadeFrame(picture, encoding);
    if (!encoded || sizeof(Header) + encoded->bytes.size() > sizeof file)
        return 1;
    const Header header{type, modeByte, *flags, encoded->bandlength};
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(&header, sizeof header, 1, out) != 1 ||
        std::fwrite(encoded->bytes.data(), 1, encoded->bytes.size(), out) != encoded->bytes.size() ||
        std::fclose(out) != 0)
        return 1;
    return 0;
}

int Run(bool decode, const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return 1;
    const std::size_t length = std::fread(file, 1, sizeof file, in);
    std::fclose(in);
    if (length < sizeof(Header))
        return 1;
    Header header;
    std::memcpy(&header, file, sizeof header);
    const u8 modeBytes[3] = {0, 0, u8(header.modeByte)};
    tavix_init_decompress_Jade(header.type, 0, modeBytes, table);
    if (decode) {
        const tavi_coord image{Width, Height}, offset{0, 0};
        tavix_decompress_Jade(&image, &image, &offset, file + sizeof(Header), frame, header.flags, table,
                              header.bandlength);
    }
    std::printf("%08x\n", FrameHash(frame, sizeof frame));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "prepare") == 0)
        return Prepare(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
    if (argc == 3 && (std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "none") == 0))
        return Run(argv[1][0] == 'r', argv[2]);
    std::fprintf(stderr,
                 "usage: jade-count-driver prepare TYPE MODE_BYTE LEVEL planar|interleaved|bayer FILE"
                 " | run FILE | none FILE\n");
    return 2;
}
