// The puzzle's drawing of one frame (black screen, 11 tiles of 78x78 camera
// pixels, the cursor ring), without the camera read, against a plain copy of
// the 307200-byte screen as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "board.h"
#include "draw.h"
#include "state.h"
#include "screen_bench.h"

namespace {

void PuzzleDrawBoardBench(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = RandomCameraFrame();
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

BENCHMARK(ScreenCopyBench);

}  // namespace

BENCHMARK_MAIN();
