// Whole-frame Opal decoding, 352x288, planar and interleaved, from encoded natural
// content at several quantiser levels. In the same run: the decoder as it was before its
// speed-up (plain_opal.h) on the same frames, a plain copy of the output frame as the
// ceiling, and a JPEG decode of the same picture into YUV 4:2:0 planes at
// the lowest JPEG quality whose luma PSNR reaches ours, as the reference decoder. Then
// the cost against the frame's size (a band is always 352 wide, so only the height
// changes) and the worst case the format allows, a frame of escapes.
#include <benchmark/benchmark.h>

#include <memory>

#include "escape-frames.h"
#include "frame_bench.h"
#include "host-camera.h"
#include "jpeg_reference.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "plain_opal.h"
#include "test-picture.h"

namespace {

constexpr int Width = 352;
constexpr int Height = 288;
constexpr std::size_t FrameBytes = Width * Height * 3 / 2;
constexpr int Planar = 1;
constexpr int CameraParam = 10;  // a budget of 704 bytes a band

void CountPixels(benchmark::State& state) { bench::CountPixels(state, Width, Height); }

const tools::YuvPicture& Picture()
{
    static const tools::YuvPicture picture = tools::MakeTestPicture(Width, Height);
    return picture;
}

// A frame of bands for a level, with slack after the last band for the reader's look-ahead.
struct OpalFrame {
    tools::OpalEncoding encoding;
    int height;
    std::vector<u8> source;

    explicit OpalFrame(int level, const tools::YuvPicture& picture = Picture())
        : encoding{level, CameraParam, 0}, height(picture.height), source(tools::EncodeOpalFrame(picture, encoding))
    {
        source.resize(source.size() + 4096);
    }
    void Decode(host::Camera& camera, u8* frame, int flags) const
    {
        camera.Decompress({Width, height}, {Width, height}, {0, 0}, source.data(), frame, flags,
                          tools::BandLength(encoding));
    }
};

double LumaPsnr(const OpalFrame& opal)
{
    host::LoadModule();
    std::vector<u8> frame(FrameBytes);
    opal.Decode(*host::Camera::Open(645, opal.encoding.camera_param), frame.data(), Planar);
    host::UnloadModule();
    frame.resize(Width * Height);
    return tools::Psnr(Picture().y, frame);
}

// Arguments: quantiser level, flags (1 planar, 0 interleaved).
void BM_OpalDecodeFrame(benchmark::State& state)
{
    const OpalFrame opal(int(state.range(0)));
    host::LoadModule();
    auto camera = host::Camera::Open(645, opal.encoding.camera_param);
    std::vector<u8> frame(FrameBytes);
    const int flags = int(state.range(1));
    for (auto _ : state) {
        opal.Decode(*camera, frame.data(), flags);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
    camera.reset();
    host::UnloadModule();
    state.counters["Y dB"] = LumaPsnr(opal);
    state.counters["bytes"] = double(tools::BandLength(opal.encoding) * ((Height + 3) / 4));
}
BENCHMARK(BM_OpalDecodeFrame)->ArgNames({"level", "planar"})->ArgsProduct({{1, 4, 7}, {1, 0}});

// The plain decoder on the same frames; before timing, its planar frame is checked
// against the module's.
void BM_PlainOpalDecodeFrame(benchmark::State& state)
{
    const OpalFrame opal(int(state.range(0)));
    const int flags = int(state.range(1));
    const tavi_coord size{Width, Height}, origin{0, 0};
    static opal::CameraTable table;
    std::vector<u8> frame(FrameBytes), expected(FrameBytes);
    host::LoadModule();
    opal.Decode(*host::Camera::Open(645, opal.encoding.camera_param), expected.data(), flags);
    host::UnloadModule();
    tavix_init_decompress_Opal(645, opal.encoding.camera_param, nullptr, &table);
    plain::DecompressOpal(&size, &size, &origin, opal.source.data(), frame.data(), flags, &table,
                          tools::BandLength(opal.encoding));
    if (frame != expected) {
        state.SkipWithError("the plain decoder's frame differs from the module's");
        return;
    }
    for (auto _ : state) {
        plain::DecompressOpal(&size, &size, &origin, opal.source.data(), frame.data(), flags, &table,
                              tools::BandLength(opal.encoding));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_PlainOpalDecodeFrame)->ArgNames({"level", "planar"})->ArgsProduct({{1, 4, 7}, {1, 0}});

// Argument: the Opal level whose luma PSNR the JPEG must reach.
void BM_JpegDecodeFrame(benchmark::State& state)
{
    bench::JpegDecodeFrames(state, Picture(), LumaPsnr(OpalFrame(int(state.range(0)))));
}
BENCHMARK(BM_JpegDecodeFrame)->ArgName("opal_level")->Arg(1)->Arg(4)->Arg(7);

// Level 4, planar, against the frame's height, every frame tiled with the middle 72
// lines of the test picture: megapixels per second stay alike when the decoder has no
// set-up that weighs on small frames.
void BM_OpalDecodeHeight(benchmark::State& state)
{
    const int height = int(state.range(0));
    const OpalFrame opal(4, bench::Tiled(bench::Middle(Picture(), Width, 72), Width, height));
    host::LoadModule();
    auto camera = host::Camera::Open(645, CameraParam);
    std::vector<u8> frame(std::size_t(Width * height * 3 / 2));
    for (auto _ : state) {
        opal.Decode(*camera, frame.data(), Planar);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    bench::CountPixels(state, Width, height);
    camera.reset();
    host::UnloadModule();
}
BENCHMARK(BM_OpalDecodeHeight)->ArgName("height")->Arg(72)->Arg(144)->Arg(288);

// The worst case: every band's budget spent on escapes (escape-frames.h), planar.
void BM_OpalEscapeFrame(benchmark::State& state)
{
    std::vector<u8> source = tools::EscapeOpalFrame(CameraParam, Height / 4);
    source.resize(source.size() + 4096);
    host::LoadModule();
    auto camera = host::Camera::Open(645, CameraParam);
    std::vector<u8> frame(FrameBytes);
    for (auto _ : state) {
        camera->Decompress({Width, Height}, {Width, Height}, {0, 0}, source.data(), frame.data(), Planar,
                           opal::BudgetFor(CameraParam));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
    camera.reset();
    host::UnloadModule();
    state.counters["bytes"] = double(opal::BudgetFor(CameraParam) * (Height / 4));
}
BENCHMARK(BM_OpalEscapeFrame);

BENCHMARK(bench::MemcpyOutputFrame)
    ->Name("BM_MemcpyOutputFrame")
    ->ArgNames({"width", "height", "bytes"})
    ->Args({Width, Height, FrameBytes});

}  // namespace

BENCHMARK_MAIN();
