// The sprite sheet. The program blits fixed regions of it:
//   digit d            (7d, 0)        7x11
//   battery level L    (77 + 18L, 0)  18x11   (0 empty .. 3 full)
//   empty album        (0, 11)        74x10
//   no camera          (0, 21)        109x8
// Sprites are white with a black edge so that they read over any camera picture.
#include <stdexcept>
#include <string>
#include <string_view>

#include "drawings.h"
#include "pixel_font.h"

namespace {

constexpr int kSheetWidth = 149;
constexpr int kSheetHeight = 29;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kEdge{0, 0, 0};
constexpr Rgb kCharged{70, 220, 70};
constexpr Rgb kLow{255, 180, 0};
constexpr Rgb kEmpty{255, 50, 40};

struct Region {
    int x, y, width, height;
};

void DrawDigit(Canvas& sheet, int digit)
{
    const Region cell{7 * digit, 0, 7, 11};
    // The glyph fills the cell but for its one-pixel edge.
    sheet.StampOutlined(DigitFont().Render(std::to_string(digit)), cell.x + 1, cell.y + 1, kWhite, kEdge);
}

// A battery lying on its side, terminal to the right, with one bar for each level.
void DrawBattery(Canvas& sheet, int level)
{
    const Region cell{77 + 18 * level, 0, 18, 11};
    Mask frame(cell.width, cell.height);
    for (int x = 2; x <= 14; ++x) {
        frame.set(x, 1);
        frame.set(x, 9);
    }
    for (int y = 2; y <= 8; ++y) {
        frame.set(1, y);
        frame.set(15, y);
    }
    for (int y = 4; y <= 6; ++y)
        frame.set(16, y);  // the terminal

    const Rgb frameColour = level == 0 ? kEmpty : kWhite;
    sheet.StampOutlined(frame, cell.x, cell.y, frameColour, kEdge);
    sheet.FillRect(cell.x + 2, cell.y + 2, 13, 7, kEdge);
    const Rgb barColour = level == 1 ? kLow : kCharged;
    for (int bar = 0; bar < level; ++bar)
        sheet.FillRect(cell.x + 3 + 4 * bar, cell.y + 3, 3, 5, barColour);
}

// White capitals centred in the region: with a black edge all round where the region is tall
// enough for it, otherwise with a black shadow below and to the right.
void DrawMessage(Canvas& sheet, Region region, std::string_view text)
{
    const Mask glyphs = TextFont().Render(text);
    if (glyphs.width + 2 > region.width || glyphs.height + 1 > region.height)
        throw std::length_error("message does not fit its sprite: " + std::string(text));
    const int x = region.x + (region.width - glyphs.width) / 2;
    if (glyphs.height + 2 <= region.height) {
        sheet.StampOutlined(glyphs, x, region.y + (region.height - glyphs.height) / 2, kWhite, kEdge);
    } else {
        sheet.Stamp(glyphs, x + 1, region.y + 1, kEdge);
        sheet.Stamp(glyphs, x, region.y, kWhite);
    }
}

}  // namespace

Canvas DrawOsdSheet()
{
    Canvas sheet(kSheetWidth, kSheetHeight, kTransparent);
    for (int digit = 0; digit <= 9; ++digit)
        DrawDigit(sheet, digit);
    for (int level = 0; level <= 3; ++level)
        DrawBattery(sheet, level);
    DrawMessage(sheet, {0, 11, 74, 10}, "NO PICTURES");
    DrawMessage(sheet, {0, 21, 109, 8}, "NO CAMERA FOUND");
    return sheet;
}

Canvas DrawOsdPreview(const Canvas& sheet, int scale)
{
    const Rgb backdrops[][2] = {
        {{250, 250, 250}, {200, 200, 200}},  // a bright sky
        {{10, 10, 10}, {60, 60, 60}},        // a dark room
        {{40, 120, 200}, {230, 200, 60}},    // colours
    };
    const int bandHeight = sheet.height() * scale;
    Canvas preview(sheet.width() * scale, bandHeight * 3, kWhite);
    for (int band = 0; band < 3; ++band) {
        preview.VerticalGradient(0, band * bandHeight, preview.width(), bandHeight, backdrops[band][0],
                                 backdrops[band][1]);
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (sheet.at(x, y) != kTransparent)
                    preview.FillRect(x * scale, band * bandHeight + y * scale, scale, scale, sheet.at(x, y));
    }
    return preview;
}
