// The puzzle's drawing of one frame (black screen, 11 tiles of 78x78 camera
// pixels, the cursor ring), without the camera read, beside the plain drawing
// and a plain copy of the 307200-byte screen as the ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board.h"
#include "board_pixels.h"
#include "plain_board.h"
#include "state.h"
#include "screen_bench.h"

namespace {

using DrawPixels = void (*)(const std::uint8_t*, std::uint32_t*, std::ptrdiff_t, const std::array<int, kCellCount>&, int);

template <DrawPixels Draw>
void PuzzleDrawBoardBench(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = RandomCameraFrame();
    std::vector<std::uint32_t> screen(320 * 240);
    std::srand(1);
    Puzzle_Shuffle();
    if (!IsCell(MarkedCell()))
        move_offset = 0;
    for (auto _ : state) {
        Draw(frame.data(), screen.data(), 320 * 4, tile_cell, MarkedCell());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{320 * 240 * 4});
}
BENCHMARK(PuzzleDrawBoardBench<DrawBoardPixels>);
BENCHMARK(PuzzleDrawBoardBench<plain::DrawBoardPixels>);

BENCHMARK(ScreenCopyBench);

}  // namespace

BENCHMARK_MAIN();
