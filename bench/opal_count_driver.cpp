// The Opal frame decoder once, for counting the instructions it executes under
// emulation (see count_instructions.sh).
//
//   opal_count_driver prepare LEVEL FILE   encodes the test picture at LEVEL into FILE
//   opal_count_driver run FILE             sets up, then decodes FILE once (planar)
//   opal_count_driver none FILE            sets up the same and decodes nothing
//
// Encoding runs apart from the counted runs: under single-stepping it would take
// minutes. A run prints a hash of the frame, so that two builds can be compared.
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame_hash.h"
#include "opal-encoder.h"
#include "tavi-opal.h"
#include "test-picture.h"

namespace {

constexpr int Width = 352;
constexpr int Height = 288;
constexpr int CameraParam = 10;

u8 source[opal::LongBudget * opal::SavedBlockSlots + 64];
u8 frame[Width * Height * 3 / 2];
opal::CameraTable table;

int Prepare(int level, const char* path)
{
    const tools::OpalEncoding encoding{level, CameraParam, 0};
    const std::vector<u8> bands = tools::EncodeOpalFrame(tools::MakeTestPicture(Width, Height), encoding);
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(bands.data(), 1, bands.size(), out) != bands.size() || std::fclose(out) != 0)
        return 1;
    return 0;
}

int Run(bool decode, const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return 1;
    const std::size_t length = std::fread(source, 1, sizeof source, in);
    std::fclose(in);
    tavix_init_decompress_Opal(645, CameraParam, nullptr, &table);
    if (decode) {
        const tavi_coord image{Width, Height}, view{Width, Height}, offset{0, 0};
        tavix_decompress_Opal(&image, &view, &offset, source, frame, TAVI_FLAG_PLANAR, &table,
                              s32(length / opal::SavedBlockSlots));
    }
    std::printf("%08x\n", FrameHash(frame, sizeof frame));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "prepare") == 0)
        return Prepare(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && (std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "none") == 0))
        return Run(argv[1][0] == 'r', argv[2]);
    std::fprintf(stderr, "usage: opal_count_driver prepare LEVEL FILE | run FILE | none FILE\n");
    return 2;
}
