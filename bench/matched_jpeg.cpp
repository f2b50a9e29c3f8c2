// Writes the JPEG that a decoder's row of the instruction counts is set beside (see
// count_instructions.sh): the decoder's test picture in 4:2:0 at the lowest JPEG
// quality whose luma PSNR reaches the PSNR of the decoder's own frame. The frame is
// encoded and decoded here through the loaded module, as the ARM count drivers
// encode it and decode it: same picture, size and camera settings.
//
//   matched_jpeg opal LEVEL FILE                               352x288, planar
//   matched_jpeg jade TYPE MODE_BYTE LEVEL planar|bayer FILE   320x240 (Jade and Onyx)
//
// Prints the decoder's PSNR in dB (of the luma, or of the whole mosaic for Bayer
// output), the JPEG quality, the JPEG's luma PSNR and the hash of the decoded frame
// that the count drivers print, so that the script can check that the JPEG was
// matched to the frame it counted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host-camera.h"
#include "frame_hash.h"
#include "jade-encoder.h"
#include "jpeg_reference.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "test-picture.h"

namespace {

constexpr int OpalWidth = 352, OpalHeight = 288, OpalType = 645, OpalCameraParam = 10;
constexpr int JadeWidth = 320, JadeHeight = 240;
constexpr int PlanarFlags = 1, BayerFlags = 8;

struct Decoded {
    double psnr;
    unsigned hash;
};

// Decodes through a registered record, with the module loaded for just this, into a
// zeroed buffer of a YUV 4:2:0 frame.
std::vector<u8> DecodeThroughModule(int type, int camera_param, u8 mode_byte, const std::vector<u8>& bands,
                                    int bandlength, int width, int height, int flags)
{
    if (host::LoadModule() != 0)
        throw std::runtime_error("cannot load the module");
    std::vector<u8> frame(std::size_t(width) * height * 3 / 2);
    {
        auto camera = host::Camera::Open(type, camera_param, {0, 0, mode_byte});
        if (!camera)
            throw std::runtime_error("no camera of type " + std::to_string(type));
        const tavi_coord size{width, height}, offset{0, 0};
        camera->Decompress(size, size, offset, bands.data(), frame.data(), flags, bandlength);
    }
    host::UnloadModule();
    return frame;
}

Decoded DecodeOpal(const tools::YuvPicture& picture, int level)
{
    const tools::OpalEncoding encoding{level, OpalCameraParam, 0};
    const std::vector<u8> bands = tools::EncodeOpalFrame(picture, encoding);
    std::vector<u8> frame = DecodeThroughModule(OpalType, OpalCameraParam, 0, bands, tools::BandLength(encoding),
                                                OpalWidth, OpalHeight, PlanarFlags);
    const unsigned hash = FrameHash(frame.data(), frame.size());
    frame.resize(picture.y.size());
    return {tools::Psnr(picture.y, frame), hash};
}

Decoded DecodeJade(const tools::YuvPicture& picture, int type, int mode_byte, int level, bool bayer)
{
    const tools::JadeEncoding encoding{type, mode_byte, level, 0};
    const tools::BayerMosaic mosaic = tools::MosaicFromPicture(picture);
    // The encoder takes its camera table from the loaded module.
    if (host::LoadModule() != 0)
        throw std::runtime_error("cannot load the module");
    const auto encoded = bayer ? tools::EncodeJadeFrame(mosaic, encoding) : tools::EncodeJadeFrame(picture, encoding);
    host::UnloadModule();
    if (!encoded)
        throw std::runtime_error("type " + std::to_string(type) + " is neither Jade nor Onyx");
    std::vector<u8> frame = DecodeThroughModule(type, 0, u8(mode_byte), encoded->bytes, encoded->bandlength,
                                                JadeWidth, JadeHeight, bayer ? BayerFlags : PlanarFlags);
    const unsigned hash = FrameHash(frame.data(), frame.size());
    frame.resize(picture.y.size());
    return {tools::Psnr(bayer ? mosaic.samples : picture.y, frame), hash};
}

int Write(const tools::YuvPicture& picture, const Decoded& decoded, const char* path)
{
    const bench::JpegReference jpeg(picture, decoded.psnr);
    std::FILE* out = std::fopen(path, "wb");
    const std::vector<unsigned char>& bytes = jpeg.Bytes();
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "matched_jpeg: cannot write %s\n", path);
        return 1;
    }
    std::printf("%.2f %d %.2f %08x\n", decoded.psnr, jpeg.Quality(), jpeg.LumaPsnr(), decoded.hash);
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: matched_jpeg opal LEVEL FILE\n"
                 "       matched_jpeg jade TYPE MODE_BYTE LEVEL planar|bayer FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view family = argc > 1 ? argv[1] : "";
    try {
        if (family == "opal" && argc == 4) {
            const tools::YuvPicture picture = tools::MakeTestPicture(OpalWidth, OpalHeight);
            return Write(picture, DecodeOpal(picture, std::atoi(argv[2])), argv[3]);
        }
        const std::string_view form = argc > 5 ? argv[5] : "";
        if (family == "jade" && argc == 7 && (form == "planar" || form == "bayer")) {
            const tools::YuvPicture picture = tools::MakeTestPicture(JadeWidth, JadeHeight);
            const Decoded decoded =
                DecodeJade(picture, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), form == "bayer");
            return Write(picture, decoded, argv[6]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "matched_jpeg: %s\n", error.what());
        return 1;
    }
    return Usage();
}
