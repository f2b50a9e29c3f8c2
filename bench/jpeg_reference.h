// The reference decoder of the decoding benchmarks: a JPEG of the same picture,
// 4:2:0, at the lowest quality whose decoded luma reaches a given PSNR, decoded
// into planar YUV 4:2:0 as our decoders' planar output is.
#pragma once

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

#include "yuv-picture.h"

namespace bench {

class JpegReference {
public:
    // Searches the quality from 1 up; when none reaches the PSNR, quality 100 is kept
    // and Reached() says so.
    JpegReference(const tools::YuvPicture& picture, double luma_psnr);
    ~JpegReference();
    JpegReference(const JpegReference&) = delete;
    JpegReference& operator=(const JpegReference&) = delete;

    // One whole decode into the Y, U and V planes.
    void Decode();

    int Quality() const { return quality_; }
    double LumaPsnr() const { return luma_psnr_; }
    bool Reached() const { return reached_; }
    std::size_t CompressedBytes() const { return jpeg_.size(); }
    const std::vector<unsigned char>& Bytes() const { return jpeg_; }

private:
    void Compress(int quality);

    const tools::YuvPicture& picture_;
    tjhandle compressor_;
    tjhandle decompressor_;
    std::vector<unsigned char> jpeg_;
    tools::YuvPicture decoded_;
    int quality_ = 0;
    double luma_psnr_ = 0;
    bool reached_ = false;
};

// The timed loop of whole JPEG decodes, with the rate, the quality found, its luma PSNR
// and its compressed size as counters.
void JpegDecodeFrames(benchmark::State& state, const tools::YuvPicture& picture, double luma_psnr);

}  // namespace bench
