// Whole-frame Jade decoding, 640x480, into planar YUV 4:2:0, the interleaved layout
// and a raw Bayer mosaic, from encoded natural content at several quantizer levels
// (mode byte 4: DC width 8, compression index 0). In the same run: the plain band
// decoders, which the module's decoders were before their speed work, on the same
// camera table; a plain copy of the output frame as the ceiling, and a JPEG decode of the same picture into YUV 4:2:0
// planes at the lowest JPEG quality whose luma PSNR reaches ours, as the reference
// decoder. Then the cost against the frame's size, and the worst case the format
// allows, a frame of escapes.
#include <benchmark/benchmark.h>

#include <map>
#include <utility>

#include "escape-frames.h"
#include "frame_bench.h"
#include "jade-encoder.h"
#include "jpeg_reference.h"
#include "host-camera.h"
#include "module-loader.h"
#include "plain_jade.h"
#include "test-picture.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Type = 680;
constexpr int ModeByte = 4;
constexpr int Planar = 1;
constexpr int Bayer = 8;
constexpr std::size_t YuvFrameBytes = Width * Height * 3 / 2;
constexpr std::size_t BayerFrameBytes = Width * Height;

const tools::YuvPicture& Picture()
{
    static const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height);
    return picture;
}

const tools::BayerMosaic& Mosaic()
{
    static const tools::BayerMosaic mosaic = tools::MosaicFromPicture(Picture());
    return mosaic;
}

// The encoder takes its camera table from the loaded module, loaded here unless it is.
template <class Source>
tools::JadeFrame Encode(const Source& source, int level)
{
    const int loaded = host::LoadModule();
    auto frame = tools::EncodeJadeFrame(source, tools::JadeEncoding{Type, ModeByte, level, 0});
    if (loaded == 0)
        host::UnloadModule();
    return std::move(*frame);
}

// The encoded frame of a level, for YUV output or for Bayer output; each is made once.
const tools::JadeFrame& Encoded(int level, bool bayer)
{
    static std::map<std::pair<int, bool>, tools::JadeFrame> frames;
    auto found = frames.find({level, bayer});
    if (found == frames.end())
        found = frames.emplace(std::make_pair(level, bayer), bayer ? Encode(Mosaic(), level) : Encode(Picture(), level))
                    .first;
    return found->second;
}

// A Jade camera as the host driver runs it: the module loaded, the type's registered
// record's init building the table, its decompress decoding the frames.
class JadeCamera {
public:
    explicit JadeCamera(tavi_coord image = {Width, Height})
        : image_(image), loaded_(host::LoadModule()), camera_(host::Camera::Open(Type, 0, {0, 0, ModeByte}))
    {
    }
    ~JadeCamera()
    {
        camera_.reset();
        if (loaded_ == 0)
            host::UnloadModule();
    }
    JadeCamera(const JadeCamera&) = delete;
    JadeCamera& operator=(const JadeCamera&) = delete;

    void Decode(const tools::JadeFrame& frame, u8* output, int flags)
    {
        const tavi_coord offset{0, 0};
        camera_->Decompress(image_, image_, offset, frame.bytes.data(), output, flags, frame.bandlength);
    }
    const jade_table& Table() { return *reinterpret_cast<const jade_table*>(camera_->WorkTable().data()); }

    // The same frame through the plain decoders, with the table the camera's init built.
    void DecodePlain(const tools::JadeFrame& frame, u8* output, int flags)
    {
        const tavi_coord offset{0, 0};
        plain::DecompressFrame(image_, image_, offset, frame.bytes.data(), output, flags, &Table(), frame.bandlength);
    }

private:
    tavi_coord image_;
    int loaded_;
    std::unique_ptr<host::Camera> camera_;
};

// PSNR of the planar decode's luma, or of the whole mosaic.
double DecodedPsnr(int level, bool bayer)
{
    std::vector<u8> output(bayer ? BayerFrameBytes : YuvFrameBytes);
    JadeCamera().Decode(Encoded(level, bayer), output.data(), bayer ? Bayer : Planar);
    if (bayer)
        return tools::Psnr(Mosaic().samples, output);
    output.resize(BayerFrameBytes);
    return tools::Psnr(Picture().y, output);
}

// Arguments: quantizer level, flags (1 planar, 0 interleaved, 8 Bayer).
template <bool Plain>
void JadeDecodeFrame(benchmark::State& state)
{
    const int level = int(state.range(0));
    const int flags = int(state.range(1));
    const bool bayer = flags == Bayer;
    const tools::JadeFrame& frame = Encoded(level, bayer);
    std::vector<u8> output(bayer ? BayerFrameBytes : YuvFrameBytes);
    JadeCamera camera;
    for (auto _ : state) {
        if (Plain)
            camera.DecodePlain(frame, output.data(), flags);
        else
            camera.Decode(frame, output.data(), flags);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    bench::CountPixels(state, Width, Height);
    state.counters[bayer ? "mosaic dB" : "Y dB"] = DecodedPsnr(level, bayer);
    state.counters["bytes"] = double(frame.bytes.size());
}
BENCHMARK(JadeDecodeFrame<false>)
    ->Name("BM_JadeDecodeFrame")
    ->ArgNames({"level", "flags"})
    ->ArgsProduct({{0, 8, 14}, {Planar, 0, Bayer}});
BENCHMARK(JadeDecodeFrame<true>)
    ->Name("BM_PlainJadeDecodeFrame")
    ->ArgNames({"level", "flags"})
    ->ArgsProduct({{0, 8, 14}, {Planar, 0, Bayer}});

// Argument: the Jade level whose luma PSNR the JPEG must reach.
void BM_JpegDecodeFrame(benchmark::State& state)
{
    bench::JpegDecodeFrames(state, Picture(), DecodedPsnr(int(state.range(0)), false));
}
BENCHMARK(BM_JpegDecodeFrame)->ArgName("jade_level")->Arg(0)->Arg(8)->Arg(14);

// Level 8, planar, at the sizes the cameras send, every frame tiled with the middle
// 320x240 of the test picture: megapixels per second stay alike when the decoder has no
// set-up that weighs on small frames. Arguments: width, height.
void BM_JadeDecodeSize(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const tools::JadeFrame frame = Encode(bench::Tiled(bench::Middle(Picture(), 320, 240), width, height), 8);
    std::vector<u8> output(std::size_t(width * height * 3 / 2));
    JadeCamera camera({width, height});
    for (auto _ : state) {
        camera.Decode(frame, output.data(), Planar);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    bench::CountPixels(state, width, height);
}
BENCHMARK(BM_JadeDecodeSize)->ArgNames({"width", "height"})->Args({320, 240})->Args({352, 288})->Args({640, 480});

// The worst case: each band as long as the level 0 frame's, the longest of the
// natural ones, and filled with escapes (escape-frames.h); planar.
void BM_JadeEscapeFrame(benchmark::State& state)
{
    std::vector<u8> output(YuvFrameBytes);
    JadeCamera camera;
    const tools::JadeFrame frame = tools::EscapeJadeFrame(camera.Table(), Width, Height, Encoded(0, false).bandlength);
    for (auto _ : state) {
        camera.Decode(frame, output.data(), Planar);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    bench::CountPixels(state, Width, Height);
    state.counters["bytes"] = double(frame.bytes.size());
}
BENCHMARK(BM_JadeEscapeFrame);

BENCHMARK(bench::MemcpyOutputFrame)
    ->Name("BM_MemcpyOutputFrame")
    ->ArgNames({"width", "height", "bytes"})
    ->Args({Width, Height, YuvFrameBytes})
    ->Args({Width, Height, BayerFrameBytes});

}  // namespace

BENCHMARK_MAIN();
