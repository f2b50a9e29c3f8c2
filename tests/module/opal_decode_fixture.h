// Decoding hand-built Opal bands through the host stand-in, and reading the samples
// back from either output layout.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "module_fixture.h"
#include "opal_band_builder.h"

// An output frame 352 samples wide, in the planar or the interleaved layout.
struct OpalFrame {
    bool planar;
    int lines;
    std::vector<u8> bytes;

    OpalFrame(bool planarLayout, int frameLines, u8 fill)
        : planar(planarLayout), lines(frameLines), bytes(std::size_t(352 * frameLines * 3 / 2), fill)
    {
    }
    u8 Y(int x, int line) const
    {
        return planar ? bytes[std::size_t(line * 352 + x)] : bytes[std::size_t(line * 528 + x / 4 * 6 + x % 4)];
    }
    // Chroma line n of the picture (two per band).
    u8 U(int x, int n) const { return Chroma(x, n, 0); }
    u8 V(int x, int n) const { return Chroma(x, n, 1); }

private:
    u8 Chroma(int x, int n, int plane) const
    {
        if (planar)
            return bytes[std::size_t(352 * lines + plane * 88 * lines + n * 176 + x)];
        // Interleaved: U in band lines 0 and 2, V in lines 1 and 3, bytes 4 and 5 of a group.
        const int line = n / 2 * 4 + n % 2 * 2 + plane;
        return bytes[std::size_t(line * 528 + x / 2 * 6 + 4 + x % 2)];
    }
};

// The sample of a flat block: 31684 * dc rounded to the nearest 2^15, clamped.
constexpr int FlatSample(int dc) { return std::min(255, (31684 * dc + 16384) >> 15); }

class OpalDecodeTest : public LoadedModuleTest {
protected:
    static constexpr u8 Untouched = 0x55;

    std::unique_ptr<host::Camera> OpenOpal(int cameraParam)
    {
        auto camera = host::Camera::Open(645, cameraParam);
        EXPECT_NE(camera, nullptr);
        return camera;
    }

    // Decodes the bands, bandlength 1024 apart, into `frame`.
    static void Decode(host::Camera& camera, const std::vector<OpalBandBuilder>& bands, OpalFrame& frame)
    {
        std::vector<u8> source;
        for (const OpalBandBuilder& band : bands) {
            const std::vector<u8> bytes = band.Bytes(1024);
            source.insert(source.end(), bytes.begin(), bytes.end());
        }
        const int lines = int(bands.size()) * 4;
        camera.Decompress({352, lines}, {352, frame.lines}, {0, 0}, source.data(), frame.bytes.data(),
                          frame.planar ? 1 : 0, 1024);
    }

    static OpalFrame DecodeBand(host::Camera& camera, const OpalBandBuilder& band, bool planar = true)
    {
        OpalFrame frame(planar, 4, Untouched);
        Decode(camera, {band}, frame);
        return frame;
    }
};
