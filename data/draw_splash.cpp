// The start screen: a camera over a dusk-coloured backdrop, the program's name below it, and the
// viewfinder's corner marks around it all.
#include <array>
#include <cmath>

#include "drawings.h"
#include "pixel_font.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A soft light that fades out towards `radius`.
void Glow(Canvas& canvas, double cx, double cy, double radius, Rgb colour, double strength)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (distance < 1)
                canvas.blend(x, y, colour, strength * (1 - distance) * (1 - distance));
        }
    }
}

void DrawCamera(Canvas& canvas, double cx, double cy)
{
    const double left = cx - 62, top = cy - 36;
    // Shadow, top hump, shutter button, body.
    canvas.FillRoundedRect(left + 4, top + 6, 124, 78, 13, {8, 8, 20});
    canvas.FillRoundedRect(cx - 22, top - 11, 44, 20, 5, {200, 202, 212});
    canvas.FillRoundedRect(left + 92, top - 7, 18, 10, 3, {225, 60, 60});
    canvas.FillRoundedRect(left, top, 124, 78, 13, {236, 236, 242});
    canvas.FillRoundedRect(left, top + 16, 124, 46, 0, {52, 54, 66});  // the grip band
    canvas.FillRoundedRect(left + 10, top + 5, 20, 8, 2, {255, 226, 140});  // flash
    canvas.FillCircle(left + 108, top + 9, 3.5, {70, 200, 110});             // ready light

    // The lens: housing, bright ring, dark barrel, glass and a reflection.
    canvas.FillCircle(cx, cy + 3, 33, {236, 236, 242});
    canvas.FillCircle(cx, cy + 3, 30, {30, 30, 40});
    canvas.FillCircle(cx, cy + 3, 26, {160, 166, 180});
    canvas.FillCircle(cx, cy + 3, 22, {16, 18, 28});
    canvas.FillCircle(cx, cy + 3, 16, {34, 70, 140});
    canvas.FillCircle(cx + 2, cy + 5, 9, {20, 36, 84});
    canvas.FillCircle(cx - 6, cy - 3, 5, {190, 215, 255});
    canvas.FillCircle(cx + 7, cy + 10, 2, {120, 150, 220});
}

// The viewfinder's framing marks: ten-pixel corners, 10 pixels in from each edge.
void DrawCornerMarks(Canvas& canvas, Rgb colour)
{
    for (int k = 0; k < 10; ++k) {
        for (auto [x, y, dx, dy] : {std::array{10, 10, 1, 1}, {309, 10, -1, 1}, {10, 229, 1, -1},
                                    {309, 229, -1, -1}}) {
            canvas.set(x + dx * k, y, colour);
            canvas.set(x, y + dy * k, colour);
        }
    }
}

void DrawCentred(Canvas& canvas, std::string_view text, int y, Rgb colour, Rgb shadow)
{
    const Mask mask = TextFont().Render(text);
    const int x = (canvas.width() - mask.width) / 2;
    canvas.Stamp(mask, x + 1, y + 1, shadow);
    canvas.Stamp(mask, x, y, colour);
}

}  // namespace

Canvas DrawSplash()
{
    Canvas canvas(kWidth, kHeight, {});
    canvas.VerticalGradient(0, 0, kWidth, kHeight, {16, 20, 52}, {70, 26, 78});
    Glow(canvas, 160, 90, 150, {110, 90, 200}, 0.55);
    Glow(canvas, 160, 90, 70, {255, 200, 150}, 0.25);
    DrawCornerMarks(canvas, {255, 255, 255});
    DrawCamera(canvas, 160, 86);

    // The name, in white and orange, with a dark shadow.
    constexpr int scale = 3;
    const Mask photo = TextFont().Render("PHOTO", scale);
    const Mask orvel = TextFont().Render("ORVEL", scale);
    const int gap = scale;  // one word in two colours
    const int x = (kWidth - photo.width - gap - orvel.width) / 2;
    const int y = 150;
    const Rgb shadow{12, 8, 30};
    canvas.Stamp(photo, x + 2, y + 2, shadow);
    canvas.Stamp(orvel, x + photo.width + gap + 2, y + 2, shadow);
    canvas.Stamp(photo, x, y, {255, 255, 255});
    canvas.Stamp(orvel, x + photo.width + gap, y, {255, 170, 60});

    DrawCentred(canvas, "THE CAMERA FOR YOUR HANDHELD", 186, {200, 205, 235}, shadow);
    return canvas;
}
