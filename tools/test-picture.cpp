/*
 * Draws a fixed synthetic scene in RGB and converts it to a YuvPicture. Scene colours one pixel at
 * a time in layers: sky, clouds, sun, hills, a brick wall with a window, then a roof. Each layer
 * overwrites or blends over the ones before it, and all texture comes from one ValueNoise whose
 * lattice values depend only on the integer point and the seed. So the same width, height and seed
 * give the same picture.
 */
#include "test-picture.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

// Smooth value noise in 0..1: random values on a lattice, blended with a smooth step.
class ValueNoise {
public:
    explicit ValueNoise(unsigned seed) : seed_(seed) {}

    // Bilinear blend of the four lattice values around the point, weighted by the smoothed
    // fractions.
    double At(double x, double y) const
    {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = Smooth(x - x0), fy = Smooth(y - y0);
        const double top = Lattice(x0, y0) + (Lattice(x0 + 1, y0) - Lattice(x0, y0)) * fx;
        const double bottom = Lattice(x0, y0 + 1) + (Lattice(x0 + 1, y0 + 1) - Lattice(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    // Octaves of halving amplitude: the 1/f texture of natural surfaces.
    double Fractal(double x, double y, int octaves) const
    {
        // Dividing by the summed amplitudes keeps the result in 0..1; four octaves weigh 0.5,
        // 0.25, 0.125 and 0.0625, summing to 0.9375.
        double sum = 0, amplitude = 0.5, total = 0;
        for (int octave = 0; octave < octaves; ++octave) {
            sum += amplitude * At(x, y);
            total += amplitude;
            x *= 2;
            y *= 2;
            amplitude /= 2;
        }
        return sum / total;
    }

private:
    // Slope zero at 0 and 1, so the blend has no creases along lattice lines.
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double Lattice(int x, int y) const
    {
        // Hashes point and seed with wrapping unsigned arithmetic; dividing by 2^32-1 maps it into
        // 0..1 inclusive.
        unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed_ * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double(h ^ (h >> 16)) / 4294967295.0;
    }
    unsigned seed_;
};

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Scene(const ValueNoise& noise, double x, double y, double width, double height)
{
    const double u = x / width, v = y / height;
    // Sky: deep blue at the top to a hazy horizon, thin clouds, a sun.
    Rgb colour = Mix({40, 90, 190}, {170, 200, 230}, v / 0.55);
    // Noise below 0.5 leaves clear sky; above about 0.95 it is solid cloud.
    const double cloud = std::clamp(noise.Fractal(u * 6, v * 14, 5) * 2.2 - 1.1, 0.0, 1.0);
    colour = Mix(colour, {245, 245, 250}, cloud);
    // Both offsets are scaled by width, so this is in pixels; within 20 the sun is solid, fading
    // over one pixel beyond.
    const double sun = std::hypot(u - 0.78, v - 0.16) * width;
    if (sun < 22)
        colour = Mix({255, 240, 180}, colour, std::clamp(sun - 20, 0.0, 1.0));
    // Hills with grass texture.
    const double ridge = 0.5 + 0.08 * std::sin(u * 7.0) + 0.06 * noise.Fractal(u * 4, 0.5, 4);
    // The ridge stays between 0.42 and 0.64 of the height.
    if (v > ridge) {
        const double grass = noise.Fractal(x / 3.0, y / 3.0, 4);
        colour = Mix({40, 110, 30}, {130, 170, 60}, grass);
        colour = Mix(colour, {20, 60, 20}, std::clamp((v - ridge) * 1.5, 0.0, 0.5));
    }
    // A house: a wall with bricks, a dark window with a frame, a roof.
    const double left = 0.18 * width, right = 0.42 * width, top = 0.5 * height, bottom = 0.82 * height;
    if (x >= left && x < right && y >= top && y < bottom) {
        // Mortar rows fall every 6 lines; vertical joints fall every 10 samples, shifted by 5 on
        // alternate courses.
        const bool mortar = int(y - top) % 6 == 0 || (int(x + (int((y - top) / 6) % 2) * 5) % 10 == 0);
        colour = mortar ? Rgb{200, 190, 170} : Rgb{170 + 30 * noise.At(x, y), 70, 50};
        if (x >= left + 20 && x < left + 44 && y >= top + 14 && y < top + 40)
            colour = (x < left + 22 || x >= left + 42 || y < top + 16 || y >= top + 38 || int(x - left) == 32)
                         ? Rgb{240, 240, 235}
                         : Rgb{30 + 40 * v, 40, 70};
    }
    const double roofTop = top - 0.12 * height;
    // Grows from 6 at the roof top to half the wall plus 6, so the eaves overhang the wall by 6
    // each side.
    const double roofHalfWidth = (right - left) / 2 * (y - roofTop) / (top - roofTop) + 6;
    if (y >= roofTop && y < top && std::abs(x - (left + right) / 2) < roofHalfWidth)
        colour = Mix({90, 40, 30}, {140, 60, 40}, noise.At(x / 2, y / 2));
    return colour;
}

}  // namespace

YuvPicture MakeTestPicture(int width, int height, unsigned seed)
{
    const ValueNoise noise(seed);
    std::vector<u8> rgb(std::size_t(3 * width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb colour = Scene(noise, x, y, width, height);
            u8* pixel = &rgb[std::size_t(3 * (y * width + x))];
            pixel[0] = u8(std::clamp(std::lround(colour.r), 0L, 255L));
            pixel[1] = u8(std::clamp(std::lround(colour.g), 0L, 255L));
            pixel[2] = u8(std::clamp(std::lround(colour.b), 0L, 255L));
        }
    return FromRgb(width, height, rgb);
}

}  // namespace tools
