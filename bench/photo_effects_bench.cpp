// The viewfinder's conversion of one camera frame into the screen, per colour
// effect, beside the plain conversion and a plain copy of the 307200-byte screen
// as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "effects.h"
#include "plain_effects.h"
#include "screen_bench.h"

namespace {

template <void (*Convert)(const std::uint8_t*, std::uint32_t*, int, std::size_t)>
void ConvertFrameBench(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = RandomCameraFrame();
    std::vector<std::uint32_t> screen(320 * 240);
    const int effect = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Convert(frame.data(), screen.data(), effect, 320 * 4);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(screen.size() * 4));
}
BENCHMARK(ConvertFrameBench<ConvertFrame>)->DenseRange(EFFECT_NORMAL, EFFECT_SEPIA)->ArgName("effect");
BENCHMARK(ConvertFrameBench<plain::ConvertFrame>)->DenseRange(EFFECT_NORMAL, EFFECT_SEPIA)->ArgName("effect");

BENCHMARK(ScreenCopyBench);

}  // namespace

BENCHMARK_MAIN();
