// The puzzle's drawing of one frame (black screen, 11 tiles of 78x78 camera
// pixels, the cursor ring), without the camera read, against a plain copy of
// the 307200-byte screen as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <SDL.h>

#include "board.h"
#include "draw.h"
#include "state.h"

namespace {

std::vector<std::uint8_t> CameraFrame()
{
    std::vector<std::uint8_t> frame(320 * 240 * 3);
    std::mt19937 random(42);
    for (auto& byte : frame)
        byte = static_cast<std::uint8_t>(random());
    return frame;
}

void PuzzleDrawBoardBench(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = CameraFrame();
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    std::srand(1);
    Puzzle_Shuffle();
    if (!IsCell(MarkedCell()))
        move_offset = 0;
    for (auto _ : state) {
        DrawBoard(frame.data(), surface);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{320 * 240 * 4});
    SDL_FreeSurface(surface);
}
BENCHMARK(PuzzleDrawBoardBench);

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
