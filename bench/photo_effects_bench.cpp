// The viewfinder's conversion of one camera frame into the screen, per colour
// effect, against a plain copy of the 307200-byte screen as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "effects.h"

namespace {

std::vector<std::uint8_t> CameraFrame()
{
    std::vector<std::uint8_t> frame(320 * 240 * 3);
    std::mt19937 random(42);
    for (auto& byte : frame)
        byte = static_cast<std::uint8_t>(random());
    return frame;
}

void ConvertFrameBench(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = CameraFrame();
    std::vector<std::uint32_t> screen(320 * 240);
    const int effect = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ConvertFrame(frame.data(), screen.data(), effect);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(screen.size() * 4));
}
BENCHMARK(ConvertFrameBench)->DenseRange(EFFECT_NORMAL, EFFECT_SEPIA)->ArgName("effect");

void ScreenCopyBench(benchmark::State& state)
{
    std::vector<std::uint32_t> from(320 * 240, 0x00123456), to(320 * 240);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size() * 4));
}
BENCHMARK(ScreenCopyBench);

}  // namespace

BENCHMARK_MAIN();
