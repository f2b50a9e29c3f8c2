// The reference decoder once, for counting the instructions it executes under
// emulation beside our decoders (see count_instructions.sh): Debian's libturbojpeg
// decoding a 4:2:0 JPEG into Y, U and V planes, as our decoders' planar output is.
//
//   jpeg_count_driver run FILE    sets up, then decodes the JPEG in FILE once
//   jpeg_count_driver none FILE   sets up the same and decodes nothing
//
// The library is linked dynamically and bound at load (-z now), so that both runs
// load it alike. A run prints a hash of the planes.
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>

#include "frame_hash.h"

namespace {

constexpr int MaxPixels = 640 * 480;

unsigned char jpeg[MaxPixels * 3];
unsigned char planes[MaxPixels * 3 / 2];

int Run(bool decode, const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return 1;
    const unsigned long length = std::fread(jpeg, 1, sizeof jpeg, in);
    std::fclose(in);
    tjhandle decompressor = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!decompressor ||
        tjDecompressHeader3(decompressor, jpeg, length, &width, &height, &subsampling, &colourspace) != 0 ||
        subsampling != TJSAMP_420 || width % 2 != 0 || height % 2 != 0 || width * height > MaxPixels) {
        std::fprintf(stderr, "%s: not a 4:2:0 JPEG of at most 640x480 with even sides\n", path);
        return 1;
    }
    const int pixels = width * height;
    unsigned char* destinations[3] = {planes, planes + pixels, planes + pixels + pixels / 4};
    int strides[3] = {width, width / 2, width / 2};
    if (decode &&
        tjDecompressToYUVPlanes(decompressor, jpeg, length, destinations, width, strides, height, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", path, tjGetErrorStr2(decompressor));
        return 1;
    }
    tjDestroy(decompressor);
    std::printf("%08x\n", FrameHash(planes, std::size_t(pixels) * 3 / 2));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "none") == 0))
        return Run(argv[1][0] == 'r', argv[2]);
    std::fprintf(stderr, "usage: jpeg_count_driver run FILE | none FILE\n");
    return 2;
}
