// Decoding Jade and Onyx frames straight through the module's frame operation, and
// reading samples back from the three output layouts.
#pragma once

#include <random>
#include <vector>

#include "jade_band_builder.h"
#include "jade_table_fixture.h"

constexpr u8 Untouched = 0x55;

// Bytes of the output frame: view.x * view.y for raw Bayer, 3/2 of that for YUV.
inline std::size_t FrameBytes(tavi_coord view, int flags)
{
    const std::size_t pixels = std::size_t(view.x) * std::size_t(view.y);
    return flags & TAVI_FLAG_BAYER ? pixels : pixels * 3 / 2;
}

inline std::vector<u8> DecodeFrame(JadeWorkTable& table, tavi_coord image, tavi_coord view, tavi_coord offset,
                                   const std::vector<u8>& source, int flags, int bandlength,
                                   bool onyx = false)
{
    std::vector<u8> frame(FrameBytes(view, flags), Untouched);
    (onyx ? tavix_decompress_Onyx : tavix_decompress_Jade)(&image, &view, &offset, source.data(), frame.data(),
                                                            flags, table.data(), bandlength);
    return frame;
}

// Bytes that decode to arbitrary but valid-looking content: any bit stream is a band.
inline std::vector<u8> RandomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<u8> bytes(count);
    for (u8& byte : bytes)
        byte = u8(random());
    return bytes;
}

// Planar YUV 4:2:0 frame of width w and height h.
struct PlanarFrame {
    const std::vector<u8>& bytes;
    int w, h;
    u8 Y(int x, int y) const { return bytes[std::size_t(y * w + x)]; }
    u8 U(int x, int y) const { return bytes[std::size_t(w * h + y * (w / 2) + x)]; }
    u8 V(int x, int y) const { return bytes[std::size_t(w * h + w * h / 4 + y * (w / 2) + x)]; }
};

// The interleaved layout: lines of 6-byte groups, 4 luma then 2 chroma; U in the chroma
// bytes of a band's lines 0 and 2, V in those of lines 1 and 3.
struct InterleavedFrame {
    const std::vector<u8>& bytes;
    int w;
    u8 Y(int x, int y) const { return bytes[std::size_t(y * w * 3 / 2 + x / 4 * 6 + x % 4)]; }
    u8 U(int x, int n) const { return Chroma(x, n, 0); }
    u8 V(int x, int n) const { return Chroma(x, n, 1); }

private:
    u8 Chroma(int x, int n, int plane) const
    {
        const int line = n / 2 * 4 + n % 2 * 2 + plane;
        return bytes[std::size_t(line * w * 3 / 2 + x / 2 * 6 + 4 + x % 2)];
    }
};
