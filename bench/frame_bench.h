// What the frame decoding benchmarks share: the megapixel rate and the ceiling of a
// plain copy of the output frame.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace bench {

inline void CountPixels(benchmark::State& state, int width, int height)
{
    state.counters["MP/s"] = benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Arguments: width, height and bytes of the output frame.
inline void MemcpyOutputFrame(benchmark::State& state)
{
    const auto bytes = std::size_t(state.range(2));
    std::vector<unsigned char> from(bytes, 128), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state, int(state.range(0)), int(state.range(1)));
}

}  // namespace bench
