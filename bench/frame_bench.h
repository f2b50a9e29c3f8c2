// What the frame decoding benchmarks share: the megapixel rate, the ceiling of a
// plain copy of the output frame, and pictures of several sizes with the same content.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "yuv-picture.h"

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

// The middle of a picture, `width` x `height` (even sizes).
inline tools::YuvPicture Middle(const tools::YuvPicture& picture, int width, int height)
{
    tools::YuvPicture middle(width, height);
    const int left = (picture.width - width) / 4 * 2, top = (picture.height - height) / 4 * 2;
    for (int line = 0; line < height; ++line)
        for (int x = 0; x < width; ++x)
            middle.y[std::size_t(line * width + x)] = picture.Luma(left + x, top + line);
    for (int line = 0; line < middle.ChromaHeight(); ++line)
        for (int x = 0; x < middle.ChromaWidth(); ++x) {
            const std::size_t at = std::size_t(line * middle.ChromaWidth() + x);
            middle.u[at] = picture.Chroma(picture.u, left / 2 + x, top / 2 + line);
            middle.v[at] = picture.Chroma(picture.v, left / 2 + x, top / 2 + line);
        }
    return middle;
}

// A picture of `width` x `height` (even sizes) tiled with `tile`, whose sides are
// multiples of 16: frames of several sizes whose blocks are the tile's blocks
// repeated, so that megapixels per second compare across sizes.
inline tools::YuvPicture Tiled(const tools::YuvPicture& tile, int width, int height)
{
    tools::YuvPicture tiled(width, height);
    for (int line = 0; line < height; ++line)
        for (int x = 0; x < width; ++x)
            tiled.y[std::size_t(line * width + x)] = tile.Luma(x % tile.width, line % tile.height);
    for (int line = 0; line < tiled.ChromaHeight(); ++line)
        for (int x = 0; x < tiled.ChromaWidth(); ++x) {
            const std::size_t at = std::size_t(line * tiled.ChromaWidth() + x);
            const int tile_x = x % tile.ChromaWidth(), tile_line = line % tile.ChromaHeight();
            tiled.u[at] = tile.Chroma(tile.u, tile_x, tile_line);
            tiled.v[at] = tile.Chroma(tile.v, tile_x, tile_line);
        }
    return tiled;
}

}  // namespace bench
