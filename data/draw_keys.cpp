// The key help: every button binding of the photo camera's three screens and of the puzzle, each
// with its button number (yellow) and the desktop keys that give that button (cyan).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "drawings.h"
#include "pixel_font.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kLine = 10;          // text line height
constexpr int kActionColumn = 48;  // where the action starts, after the button numbers

constexpr Rgb kBackground{14, 16, 30};
constexpr Rgb kButton{255, 214, 90};
constexpr Rgb kAction{238, 238, 244};
constexpr Rgb kKey{120, 205, 255};
constexpr Rgb kNote{150, 150, 175};
constexpr Rgb kBand{24, 27, 46};

struct Binding {
    std::string buttons;
    std::string action;
    std::string keys;  // one line, or several separated by '\n'
    std::string note{};  // a grey remark below the keys
};

struct Section {
    std::string title;
    Rgb colour;
    std::vector<Binding> bindings;
};

const std::string kArrows = {kArrowUp, ' ', kArrowLeft, ' ', kArrowDown, ' ', kArrowRight};
const std::string kDirectionKeys = kArrows + "  KP 8 4 2 6";
const std::string kSelectKeys = "RETURN, KP ENTER, KP 5";
const std::string kQuitKeys = "ESC";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

void Text(Canvas& canvas, int x, int y, const std::string& text, Rgb colour)
{
    canvas.Stamp(TextFont().Render(text), x, y, colour);
}

int Width(const std::string& text) { return TextFont().TextWidth(text); }

// A line that runs past its column would overwrite the next one: refuse to draw the image.
void CheckFits(const std::string& text, int room)
{
    if (Width(text) > room)
        throw std::length_error("key help line does not fit: " + text);
}

void DrawTitleBar(Canvas& canvas, int x, int y, int width, const std::string& title, Rgb colour)
{
    CheckFits(title, width - 8);
    canvas.FillRoundedRect(x, y, width, 11, 3, Mix(kBackground, colour, 0.35));
    Text(canvas, x + 4, y + 2, title, colour);
}

// Draws the section in the column from x of the given width, from y down; returns the next free y.
// The first line of keys stands beside the action when it fits, the others below it, right-aligned;
// every other binding has a lighter band behind it so that its lines read as one.
int DrawSection(Canvas& canvas, int x, int y, int width, const Section& section)
{
    DrawTitleBar(canvas, x, y, width, section.title, section.colour);
    y += 13;
    const int right = x + width - 3;
    bool banded = false;
    for (const Binding& binding : section.bindings) {
        const std::vector<std::string> keys = Lines(binding.keys);
        CheckFits(binding.action, width - 3 - kActionColumn);
        for (const std::string& line : keys)
            CheckFits(line, width - 6);
        CheckFits(binding.note, width - 6);
        const bool besideAction = kActionColumn + Width(binding.action) + 8 + Width(keys[0]) <= width - 3;
        const int lines = static_cast<int>(keys.size()) + (besideAction ? 0 : 1) + (binding.note.empty() ? 0 : 1);
        if (banded)
            canvas.FillRect(x, y - 1, width, lines * kLine, kBand);
        banded = !banded;

        Text(canvas, x + 3, y, binding.buttons, kButton);
        Text(canvas, x + kActionColumn, y, binding.action, kAction);
        if (!besideAction)
            y += kLine;
        for (const std::string& line : keys) {
            Text(canvas, right - Width(line), y, line, kKey);
            y += kLine;
        }
        if (!binding.note.empty()) {
            Text(canvas, right - Width(binding.note), y, binding.note, kNote);
            y += kLine;
        }
    }
    return y + 4;
}

// The stick's eight buttons and the number pad side by side: a key gives the button in its place.
int DrawStickAndKeypad(Canvas& canvas, int x, int y, int width)
{
    DrawTitleBar(canvas, x, y, width, "STICK = NUMBER PAD", {200, 200, 215});
    y += 13;
    const char* stick[3][3] = {{"1", "0", "7"}, {"2", "18", "6"}, {"3", "4", "5"}};
    const char* keypad[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int cx = x + 20 + 18 * col;  // centre of a stick cell
            Text(canvas, cx - Width(stick[row][col]) / 2, y + kLine * row, stick[row][col], kButton);
            Text(canvas, x + 90 + 14 * col, y + kLine * row, keypad[row][col], kKey);
        }
    }
    Text(canvas, x + 72, y + kLine, "=", kNote);
    return y + 3 * kLine;
}

// One line of text in several colours.
void Spans(Canvas& canvas, int x, int y, const std::vector<std::pair<std::string, Rgb>>& spans)
{
    for (const auto& [text, colour] : spans) {
        Text(canvas, x, y, text, colour);
        x += Width(text) + 6;
    }
}

}  // namespace

Canvas DrawKeys()
{
    const Section camera{"PHOTO: CAMERA",
                         {255, 150, 70},
                         {{"10 11", "TAKE PICTURE", "SPACE, BACKSPACE"},
                          {"12", "PREV. EFFECT", "Z"},
                          {"13", "NEXT EFFECT", "X"},
                          {"14", "ALBUM", "TAB"},
                          {"8", "QUIT", kQuitKeys}}};
    const Section album{"PHOTO: ALBUM",
                        {110, 220, 120},
                        {{"0 2 4 6", "MOVE HIGHLIGHT", kDirectionKeys,
                          std::string{kArrowLeft, ' ', kArrowRight} + " PAST EDGE: TURN PAGE"},
                         {"1 3 5 7", "CORNER SLOT", "KP 7 1 3 9\nHOME END PGDN PGUP"},
                         {"10", "NEXT PAGE", "SPACE"},
                         {"11", "PREV. PAGE", "BACKSPACE"},
                         {"18", "FULL VIEW", kSelectKeys},
                         {"14", "CAMERA", "TAB"},
                         {"8", "QUIT", kQuitKeys}}};
    const Section fullView{"PHOTO: FULL VIEW",
                           {90, 200, 230},
                           {{"18", "BACK", kSelectKeys}, {"14", "CAMERA", "TAB"}, {"8", "QUIT", kQuitKeys}}};
    const Section puzzle{"PUZZLE",
                         {210, 130, 255},
                         {{"0 2 4 6", "CHOOSE TILE", kDirectionKeys},
                          {"18", "SLIDE TILE", kSelectKeys},
                          {"12", "SHUFFLE", "Z"},
                          {"9", "PRINT BOARD", "P"},
                          {"8", "QUIT", kQuitKeys}}};

    Canvas canvas(kWidth, kHeight, kBackground);
    canvas.FillRect(0, 0, kWidth, 13, {34, 38, 70});
    Text(canvas, 4, 3, "BUTTONS AND KEYS", kAction);
    Text(canvas, kWidth - 4 - Width("DESKTOP KEY"), 3, "DESKTOP KEY", kKey);
    Text(canvas, kWidth - 4 - Width("BUTTON  DESKTOP KEY"), 3, "BUTTON", kButton);

    constexpr int column = 154;
    const int left = DrawSection(canvas, 4, 16, column, camera);
    const int stick = DrawSection(canvas, 4, left, column, puzzle);
    const int leftEnd = DrawStickAndKeypad(canvas, 4, stick, column);
    const int right = DrawSection(canvas, 162, 16, column, album);
    const int rightEnd = DrawSection(canvas, 162, right, column, fullView);
    constexpr int footer = kHeight - 10;
    if (leftEnd > footer || rightEnd > footer)
        throw std::length_error("key help runs into its last line");

    Spans(canvas, 4, footer,
          {{"CLOSING THE WINDOW", kKey}, {"=", kNote}, {"8", kButton}, {"  ", kNote}, {"15 16 17", kButton},
           {"(A S D)", kKey}, {"UNUSED", kNote}});
    return canvas;
}
