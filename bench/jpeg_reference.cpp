/*
 * Finds the lowest TurboJPEG quality whose decoded luma reaches a target PSNR, then times repeated
 * decodes of that JPEG. The constructor runs Compress then Decode for each quality from 1 up.
 * Compress fills jpeg_ and quality_, and Decode reads jpeg_ into the reused decoded_ planes.
 * JpegDecodeFrames times Decode alone and reports what the search found.
 */
#include "jpeg_reference.h"

#include "frame_bench.h"

#include <stdexcept>
#include <string>

namespace bench {
namespace {

void Check(int result, tjhandle handle, const char* what)
{
    // Any nonzero TurboJPEG result becomes an exception carrying the handle's error text.
    if (result != 0)
        throw std::runtime_error(std::string(what) + ": " + tjGetErrorStr2(handle));
}

}  // namespace

JpegReference::JpegReference(const tools::YuvPicture& picture, double luma_psnr)
    : picture_(picture),
      compressor_(tjInitCompress()),
      decompressor_(tjInitDecompress()),
      decoded_(picture.width, picture.height)
{
    if (!compressor_ || !decompressor_)
        throw std::runtime_error("cannot start the JPEG codec");
    // Stops at the first quality that reaches the target. If none does, the loop ends after
    // quality 100 with reached_ false.
    for (int quality = 1; quality <= 100 && !reached_; ++quality) {
        Compress(quality);
        Decode();
        // Only the luma plane is scored; U and V do not affect the choice.
        luma_psnr_ = tools::Psnr(picture_.y, decoded_.y);
        reached_ = luma_psnr_ >= luma_psnr;
    }
}

JpegReference::~JpegReference()
{
    tjDestroy(compressor_);
    tjDestroy(decompressor_);
}

void JpegReference::Compress(int quality)
{
    const unsigned char* planes[3] = {picture_.y.data(), picture_.u.data(), picture_.v.data()};
    // Chroma strides are half-width, matching the TJSAMP_420 subsampling passed below.
    const int strides[3] = {picture_.width, picture_.ChromaWidth(), picture_.ChromaWidth()};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Check(tjCompressFromYUVPlanes(compressor_, planes, picture_.width, strides, picture_.height, TJSAMP_420, &buffer,
                                  &size, quality, 0),
          compressor_, "JPEG compression");
    // Copies the library-allocated buffer into jpeg_ so it can be freed right away.
    jpeg_.assign(buffer, buffer + size);
    tjFree(buffer);
    quality_ = quality;
}

void JpegReference::Decode()
{
    unsigned char* planes[3] = {decoded_.y.data(), decoded_.u.data(), decoded_.v.data()};
    int strides[3] = {decoded_.width, decoded_.ChromaWidth(), decoded_.ChromaWidth()};
    Check(tjDecompressToYUVPlanes(decompressor_, jpeg_.data(), jpeg_.size(), planes, decoded_.width, strides,
                                  decoded_.height, 0),
          decompressor_, "JPEG decompression");
}

void JpegDecodeFrames(benchmark::State& state, const tools::YuvPicture& picture, double luma_psnr)
{
    JpegReference jpeg(picture, luma_psnr);
    // Every iteration decodes the same jpeg_ into the same planes. ClobberMemory keeps those
    // writes from being optimised away.
    for (auto _ : state) {
        jpeg.Decode();
        benchmark::ClobberMemory();
    }
    CountPixels(state, picture.width, picture.height);
    state.counters["quality"] = jpeg.Quality();
    state.counters["Y dB"] = jpeg.LumaPsnr();
    state.counters["bytes"] = double(jpeg.CompressedBytes());
    if (!jpeg.Reached())
        state.SetLabel("no quality reaches the PSNR");
}

}  // namespace bench
