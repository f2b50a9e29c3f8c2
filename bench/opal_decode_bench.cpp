// Whole-frame Opal decoding, 352x288, planar and interleaved, from encoded natural
// content at several quantiser levels; a plain copy of the output frame in the same
// run is the ceiling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "host-camera.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "test-picture.h"

namespace {

constexpr int Width = 352;
constexpr int Height = 288;
constexpr std::size_t FrameBytes = Width * Height * 3 / 2;

void CountPixels(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(double(Width) * Height * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Arguments: quantiser level, flags (1 planar, 0 interleaved).
void BM_OpalDecodeFrame(benchmark::State& state)
{
    const tools::OpalEncoding encoding{int(state.range(0)), 10, 0};
    std::vector<u8> source = tools::EncodeOpalFrame(tools::MakeTestPicture(Width, Height), encoding);
    source.resize(source.size() + 4096);
    host::LoadModule();
    auto camera = host::Camera::Open(645, encoding.camera_param);
    std::vector<u8> frame(FrameBytes);
    const int flags = int(state.range(1));
    for (auto _ : state) {
        camera->Decompress({Width, Height}, {Width, Height}, {0, 0}, source.data(), frame.data(), flags,
                           tools::BandLength(encoding));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
    camera.reset();
    host::UnloadModule();
}
BENCHMARK(BM_OpalDecodeFrame)->ArgNames({"level", "planar"})->ArgsProduct({{1, 4, 7}, {1, 0}});

void BM_MemcpyOutputFrame(benchmark::State& state)
{
    std::vector<u8> from(FrameBytes, 128), to(FrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_MemcpyOutputFrame);

}  // namespace

BENCHMARK_MAIN();
