// An RGB picture to draw the program's images into, with the few shapes they need.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Mixes `over` into `under`; alpha 0 keeps `under`, 1 gives `over`.
Rgb Mix(Rgb under, Rgb over, double alpha);

// A one-bit picture: where a glyph or a sprite's shape is set.
struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bits;

    Mask(int w, int h) : width(w), height(h), bits(static_cast<std::size_t>(w * h), 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && bits[y * width + x]; }
    void set(int x, int y) { if (x >= 0 && y >= 0 && x < width && y < height) bits[y * width + x] = 1; }
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const { return pixels_[y * width_ + x]; }
    // Pixels outside the canvas are ignored, so shapes may run over the edge.
    void set(int x, int y, Rgb colour);
    void blend(int x, int y, Rgb colour, double alpha);

    void FillRect(int x, int y, int w, int h, Rgb colour);
    // Top-to-bottom blend from `top` to `bottom` over the rectangle.
    void VerticalGradient(int x, int y, int w, int h, Rgb top, Rgb bottom);

    // Smooth-edged shapes: each pixel is covered by the share of its 4x4 sample points that lie
    // inside. Coordinates are in pixels, (0, 0) being the top-left corner of the top-left pixel.
    void FillShape(int x0, int y0, int x1, int y1, Rgb colour, const std::function<bool(double, double)>& inside);
    void FillCircle(double cx, double cy, double radius, Rgb colour);
    void FillRoundedRect(double x, double y, double w, double h, double radius, Rgb colour);

    // Sets `colour` wherever `mask` is set, with the mask's top-left corner at (x, y).
    void Stamp(const Mask& mask, int x, int y, Rgb colour);
    // Stamps `mask` in `fill` with a one-pixel `outline` all round it (the eight neighbours).
    void StampOutlined(const Mask& mask, int x, int y, Rgb fill, Rgb outline);

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};
