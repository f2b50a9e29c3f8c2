// A sunset over a chequered plain, with a spinning colour wheel bouncing in
// front: colour, gradients and motion at every size the camera offers.
#include "scene.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Turns a fraction of a turn into a fully saturated colour with components from 0 to 1, over six
// sectors; x rises or falls linearly within a sector. For 0.25 turns, h is 1.5 and x is 0.5, so
// sector 1 gives {0.5, 1, 0}. Whole turns drop away, so negative angles wrap too.
Colour Hue(float turns)
{
    const float h = (turns - std::floor(turns)) * 6.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    switch (static_cast<int>(h)) {
    case 0: return {1, x, 0};
    case 1: return {x, 1, 0};
    case 2: return {0, 1, x};
    case 3: return {0, x, 1};
    case 4: return {x, 0, 1};
    default: return {1, 0, x};
    }
}

// Clamping first makes values past 255, such as a shaded wheel brighter than white, saturate
// rather than wrap.
std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

constexpr Colour kSkyTop{110, 155, 235};
constexpr Colour kSkyHorizon{255, 190, 120};
constexpr Colour kSun{255, 245, 190};
constexpr Colour kRidge{120, 80, 140};
constexpr Colour kFieldLight{160, 235, 160};
constexpr Colour kFieldDark{95, 180, 120};

}  // namespace

void RenderScene(std::span<std::uint8_t> rgb, int width, int height, std::uint64_t frame)
{
    // A bad size or a buffer too small for the picture leaves the buffer untouched.
    if (width <= 0 || height <= 0 || rgb.size() < std::size_t(width) * std::size_t(height) * 3)
        return;
    // Wrapping the frame count keeps t a small whole number that a float holds exactly.
    const float t = static_cast<float>(frame % 100000);
    const float unit = static_cast<float>(height);  // the scene scales with the picture's height
    const float horizon = 0.62f * unit;
    const float sunX = width * (0.5f + 0.35f * std::sin(t * 0.004f));
    const float sunY = horizon - 0.2f * unit;
    const float sunRadius = 0.09f * unit;
    const float wheelRadius = 0.12f * unit;
    const float wheelX = width * (0.5f + 0.38f * std::sin(t * 0.021f));
    // The bounce uses the sine's magnitude, so the wheel rests on the horizon and rises at most
    // 0.4 of the height above it.
    const float wheelY = horizon - wheelRadius - std::fabs(std::sin(t * 0.09f)) * 0.4f * unit;
    const float spin = t * 0.015f;

    std::uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const float fx = static_cast<float>(x);
            Colour c;
            if (fy < horizon) {
                c = Mix(kSkyTop, kSkyHorizon, std::pow(fy / horizon, 1.6f));
                const float sunDistance = std::hypot(fx - sunX, fy - sunY);
                // Inside the disc the sun is solid; outside, its glow starts at 0.6 and falls by a
                // factor of e every 0.08 of the height.
                c = Mix(c, kSun, sunDistance < sunRadius ? 1.0f : 0.6f * std::exp(-(sunDistance - sunRadius) / (0.08f * unit)));
                const float ridge = horizon - 0.09f * unit * (1.2f + std::sin(fx / unit * 7.0f + t * 0.003f) +
                                                              0.5f * std::sin(fx / unit * 17.0f + 1.3f));
                if (fy > ridge)
                    c = Mix(kRidge, kSkyHorizon, 0.35f * (horizon - fy) / (horizon - ridge + 1.0f));
            } else {
                // Rows nearer the horizon map to greater depth, so the chequers shrink; the added
                // 1 keeps the first row finite. With a height of 100, row 62 gives a depth of 35
                // and row 99 about 0.92.
                const float depth = 0.35f * unit / (fy - horizon + 1.0f);
                const float u = (fx - 0.5f * width) * depth / unit * 6.0f;
                const float v = depth * 4.0f + t * 0.05f;
                const bool light = ((static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v))) & 1) != 0;
                c = Mix(light ? kFieldLight : kFieldDark, kSkyHorizon, std::min(1.0f, depth * 0.08f));
            }
            const float dx = fx - wheelX;
            const float dy = fy - wheelY;
            const float r = std::hypot(dx, dy);
            if (r < wheelRadius) {
                // atan2 over 2π gives the angle as a fraction of a turn, offset by spin so the
                // wheel rotates.
                const Colour hue = Hue(std::atan2(dy, dx) / 6.2831853f + spin);
                // Brighter toward the centre and, since y grows downward, toward the top.
                const float shade = 0.75f + 0.25f * (1.0f - r / wheelRadius) - 0.2f * (dy / wheelRadius);
                // White at the centre, reaching the pure hue at half the radius.
                c = Mix({255, 255, 255}, {hue.r * 255, hue.g * 255, hue.b * 255}, std::min(1.0f, r / (0.5f * wheelRadius)));
                c = {c.r * shade, c.g * shade, c.b * shade};
            }
            out[0] = Byte(c.r);
            out[1] = Byte(c.g);
            out[2] = Byte(c.b);
        }
    }
}

}  // namespace sim
