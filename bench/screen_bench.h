// What the screen benchmarks share: a camera frame to draw from and the
// ceiling they are measured against, a plain copy of the 307200-byte screen.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// 320x240 camera pixels of 3 random bytes: no effect or tile can take a shortcut on them.
inline std::vector<std::uint8_t> RandomCameraFrame()
{
    std::vector<std::uint8_t> frame(320 * 240 * 3);
    std::mt19937 random(42);
    for (auto& byte : frame)
        byte = static_cast<std::uint8_t>(random());
    return frame;
}

inline void ScreenCopyBench(benchmark::State& state)
{
    std::vector<std::uint32_t> from(320 * 240, 0x00123456), to(320 * 240);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size() * 4));
}
