// Fitting a picture of any size into an area of the screen as its rows are
// decoded, so that no picture is ever held whole. Free of SDL: it draws into
// plain 0x00RRGGBB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of the screen.
struct ScreenArea {
    int x, y, width, height;
};

// The size a width x height picture other than the camera's takes in `area`:
// as large as fits with its proportions kept, at least 1x1.
struct FittedSize {
    int width, height;
};
FittedSize FitInto(ScreenArea area, int width, int height);

// Where on the screen, and how, each decoded pixel lands.
//
// A 320x240 picture, the camera's own size, keeps the album's long-standing
// look: its full view is the picture itself, its thumbnail every second pixel
// of every second row from (2, 2). Any other picture is fitted whole into the
// area with its proportions kept, centred on black, each screen pixel the
// average of the decoded pixels it covers (or, enlarging, a copy of the one
// it falls on). A picture stored turned (a photo's EXIF orientation, 1 to 8,
// see album_exif.h) is shown upright: its stored rows may land as columns.
class PictureScaler {
public:
    // `pixels` is the screen's pixel memory, `pitch` its words per row. The
    // picture is stored `width` x `height`; the decoder hands over
    // `decodedWidth` x `decodedHeight` pixels (smaller when it decodes at a
    // reduced scale), stored as `orientation` says. With `nearest`, each
    // screen pixel takes the decoded pixel it starts on instead of the average
    // (for a picture that is already a reduction, such as a photo's thumbnail).
    PictureScaler(std::uint32_t* pixels, int pitch, ScreenArea area, int width, int height, int decodedWidth,
                  int decodedHeight, int orientation = 1, bool nearest = false);

    // Whether stored row `y` of the decoded picture reaches the screen at
    // all: a decoder may skip converting the others.
    bool WantsRow(int y) const
    {
        if (orientation_ != 1)
            return WantsTurnedRow(y);
        const auto at = static_cast<std::size_t>(y);
        return rows_.first[at] < rows_.end[at];
    }

    // Stored row `y` of the decoded picture, in any order: `count` pixels
    // 0x00RRGGBB standing at columns x0, x0 + step, ... (an interlaced pass
    // gives every step-th column).
    void AddRow(int y, const std::uint32_t* row, int count, int x0 = 0, int step = 1);

    // Writes what the rows added up to. The rest of the area is black.
    void Finish();

private:
    struct Axis {
        int offset = 0;                    // of the picture within the area
        int size = 0;                      // screen pixels the picture covers
        std::vector<std::uint16_t> first;  // per decoded index: the screen pixels it falls on,
        std::vector<std::uint16_t> end;    // [first, end) from the offset (empty: none)
        std::vector<std::uint16_t> source; // per screen pixel: the decoded index it starts from
        std::vector<std::uint32_t> weight; // per screen pixel: how many decoded indices it covers
        bool oneToOne = true;              // every screen pixel takes exactly one decoded index
        bool shared = true;                // the decoded indices are shared out in order, each used once
    };

    static void Plan(Axis& axis, int decoded, int offset, int size, bool sampled, bool nearest);
    bool WantsTurnedRow(int y) const;
    void AddTurnedRow(int y, const std::uint32_t* row, int count, int x0, int step);
    std::uint32_t* ScreenRow(int ty) const
    {
        return pixels_ + static_cast<std::ptrdiff_t>(area_.y + rows_.offset + ty) * pitch_ + area_.x + columns_.offset;
    }

    std::uint32_t* pixels_;
    int pitch_;
    ScreenArea area_;
    Axis columns_, rows_;  // of the picture as shown (upright)
    int orientation_;
    int storedWidth_, storedHeight_;  // decoded, as stored
    bool transposed_;                 // stored rows are shown as columns (orientations 5 to 8)
    bool reverseColumns_, reverseRows_;  // stored columns or rows run backwards on the screen
    // Red, green and blue sums per screen pixel of the picture; empty when
    // every screen pixel takes one decoded pixel and is written at once.
    std::vector<std::uint32_t> sums_;
};
