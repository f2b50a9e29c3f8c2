/*
 * Draws into an RGB pixel grid stored row by row. Every write goes through set or blend, which
 * drop points outside the canvas, so no shape needs clipping of its own. FillShape turns each
 * pixel's covered share into an alpha for blend, which mixes with Mix.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Rgb Mix(Rgb under, Rgb over, double alpha)
{
    auto channel = [alpha](std::uint8_t a, std::uint8_t b) {
        // Rounds to nearest: mixing 0 into 255 at alpha 0.5 gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * alpha));
    };
    return {channel(under.r, over.r), channel(under.g, over.g), channel(under.b, over.b)};
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill)
{
}

void Canvas::set(int x, int y, Rgb colour)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[y * width_ + x] = colour;
}

void Canvas::blend(int x, int y, Rgb colour, double alpha)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[y * width_ + x] = Mix(pixels_[y * width_ + x], colour, alpha);
}

void Canvas::FillRect(int x, int y, int w, int h, Rgb colour)
{
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            set(col, row, colour);
}

void Canvas::VerticalGradient(int x, int y, int w, int h, Rgb top, Rgb bottom)
{
    for (int row = 0; row < h; ++row)
        FillRect(x, y + row, w, 1, Mix(top, bottom, h > 1 ? row / double(h - 1) : 0.0));
}

void Canvas::FillShape(int x0, int y0, int x1, int y1, Rgb colour, const std::function<bool(double, double)>& inside)
{
    constexpr int samples = 4;
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
            if (hits > 0)
                blend(x, y, colour, hits / double(samples * samples));
        }
    }
}

void Canvas::FillCircle(double cx, double cy, double radius, Rgb colour)
{
    // The box reaches one pixel past the truncated bounds on every side, so truncation toward zero
    // cannot cut off the rim.
    FillShape(int(cx - radius) - 1, int(cy - radius) - 1, int(cx + radius) + 1, int(cy + radius) + 1, colour,
              [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
}

void Canvas::FillRoundedRect(double x, double y, double w, double h, double radius, Rgb colour)
{
    FillShape(int(x) - 1, int(y) - 1, int(x + w) + 1, int(y + h) + 1, colour, [=](double px, double py) {
        if (px < x || py < y || px > x + w || py > y + h)
            return false;
        // Distance from the inner rectangle whose corners are the centres of the rounding.
        double dx = std::max({x + radius - px, 0.0, px - (x + w - radius)});
        double dy = std::max({y + radius - py, 0.0, py - (y + h - radius)});
        // dx and dy are zero along the straight edges, so only points in a corner square are
        // tested against the radius.
        return dx * dx + dy * dy <= radius * radius;
    });
}

void Canvas::Stamp(const Mask& mask, int x, int y, Rgb colour)
{
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx)
            if (mask.at(mx, my))
                set(x + mx, y + my, colour);
}

void Canvas::StampOutlined(const Mask& mask, int x, int y, Rgb fill, Rgb outline)
{
    for (int my = -1; my <= mask.height; ++my) {
        for (int mx = -1; mx <= mask.width; ++mx) {
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || mask.at(mx + dx, my + dy);
            // The outline goes on clear pixels that touch a set one, including the ring one pixel
            // outside the mask.
            if (near && !mask.at(mx, my))
                set(x + mx, y + my, outline);
        }
    }
    Stamp(mask, x, y, fill);
}
