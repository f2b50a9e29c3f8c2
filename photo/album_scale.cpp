/*
 * Maps a decoded picture onto a screen area while its rows arrive, so the picture is never held
 * whole. The constructor plans each axis, turns the area black and, when any screen pixel covers
 * more than one decoded pixel, sets up one red, green and blue sum per screen pixel. AddRow then
 * either writes pixels straight to the screen or adds them into those sums, and Finish divides the
 * sums into the screen. Calls must go constructor, then AddRow for each wanted row in any order,
 * then Finish.
 */
#include "album_scale.h"

#include <algorithm>

namespace {

// The camera's pictures and the thumbnail area they are point-sampled into.
constexpr int kCameraWidth = 320, kCameraHeight = 240;
// The thumbnail size is a page quadrant less its one-pixel highlight frame on each side.
constexpr int kThumbnailWidth = 158, kThumbnailHeight = 118;

// `size` * `numerator` / `denominator`, rounded, and at least 1.
int Proportion(int size, int numerator, int denominator)
{
    // The product is taken in 64 bits so large sides cannot overflow; for example Proportion(240,
    // 158, 320) = (37920 + 160) / 320 = 119.
    const std::int64_t scaled = (static_cast<std::int64_t>(size) * numerator + denominator / 2) / denominator;
    return static_cast<int>(std::max<std::int64_t>(1, scaled));
}

}  // namespace

FittedSize FitInto(ScreenArea area, int width, int height)
{
    // The side that fills its extent of the area first sets the scale.
    if (static_cast<std::int64_t>(width) * area.height >= static_cast<std::int64_t>(height) * area.width)
        return {area.width, std::min(area.height, Proportion(height, area.width, width))};
    // Otherwise the height fills the area and the width follows.
    return {std::min(area.width, Proportion(width, area.height, height)), area.height};
}

PictureScaler::PictureScaler(std::uint32_t* pixels, int pitch, ScreenArea area, int width, int height,
                             int decodedWidth, int decodedHeight, int orientation, bool nearest)
    : pixels_(pixels), pitch_(pitch), area_(area), orientation_(orientation), storedWidth_(decodedWidth),
      storedHeight_(decodedHeight), transposed_(orientation >= 5),
      reverseColumns_(orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8),
      reverseRows_(orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7)
{
    // The swaps make width and height describe the upright picture, while storedWidth_ and
    // storedHeight_ were set from the values before the swap.
    if (transposed_) {
        std::swap(width, height);
        std::swap(decodedWidth, decodedHeight);
    }
    // The every-second-pixel thumbnail is used only for a full-size decode of a camera-sized
    // picture into exactly the thumbnail area.
    const bool sampled = width == kCameraWidth && height == kCameraHeight && decodedWidth == width &&
                         decodedHeight == height && area.width == kThumbnailWidth && area.height == kThumbnailHeight;
    const auto [fittedWidth, fittedHeight] = sampled ? FittedSize{area.width, area.height} : FitInto(area, width, height);
    // The leftover is split to centre the picture: 40 rows in 118 start at (118 - 40) / 2 = 39.
    Plan(columns_, decodedWidth, (area.width - fittedWidth) / 2, fittedWidth, sampled, nearest);
    Plan(rows_, decodedHeight, (area.height - fittedHeight) / 2, fittedHeight, sampled, nearest);

    // The whole area is blackened first, so the margins and any screen pixels no row reaches stay
    // black.
    for (int y = 0; y < area.height; ++y)
        std::fill_n(pixels_ + static_cast<std::ptrdiff_t>(area.y + y) * pitch_ + area.x, area.width, 0u);
    // Sums are needed only when some screen pixel averages several decoded indices.
    if (!columns_.oneToOne || !rows_.oneToOne)
        sums_.assign(static_cast<std::size_t>(fittedWidth) * static_cast<std::size_t>(fittedHeight) * 3, 0);
}

// Screen pixel t of the axis covers decoded indices [t * decoded / size, (t + 1)
// * decoded / size), at least one: reducing, the decoded indices are shared out
// among the screen pixels; enlarging, each screen pixel copies the one it falls on.
void PictureScaler::Plan(Axis& axis, int decoded, int offset, int size, bool sampled, bool nearest)
{
    axis.offset = offset;
    axis.size = size;
    // An index whose first equals its end reaches no screen pixel; WantsRow relies on this.
    axis.first.assign(static_cast<std::size_t>(decoded), 0);
    axis.end.assign(static_cast<std::size_t>(decoded), 0);
    axis.source.resize(static_cast<std::size_t>(size));
    axis.weight.resize(static_cast<std::size_t>(size));
    int next = 0;  // the decoded index after the last screen pixel's
    for (int t = 0; t < size; ++t) {
        int from, to;
        if (sampled) {
            from = 2 * t + 2;  // the thumbnail's pixel (1 + t) is the picture's (2 + 2t)
            to = from + 1;
        } else {
            // Reducing 320 to 158, t = 1 gives from 2 and to max(3, 4) = 4, a weight of 2;
            // enlarging 100 to 200, t = 0 and t = 1 both start at 0 and take one index each.
            from = static_cast<int>(static_cast<std::int64_t>(t) * decoded / size);
            to = nearest ? from + 1 : std::max(from + 1, static_cast<int>(static_cast<std::int64_t>(t + 1) * decoded / size));
        }
        axis.source[static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(from);
        axis.weight[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(to - from);
        axis.oneToOne = axis.oneToOne && to - from == 1;
        axis.shared = axis.shared && from == next;
        next = to;
        for (int s = from; s < to; ++s) {
            const auto at = static_cast<std::size_t>(s);
            // The first screen pixel to reach an index sets first, and each later one extends end,
            // so [first, end) stays a consecutive run.
            if (axis.first[at] == axis.end[at])
                axis.first[at] = static_cast<std::uint16_t>(t);
            axis.end[at] = static_cast<std::uint16_t>(t + 1);
        }
    }
    axis.shared = axis.shared && next == decoded;
}

// Stored pixel (x, y) is shown at (x, y) mirrored as the orientation says
// and, for orientations 5 to 8, with the two swapped.
bool PictureScaler::WantsTurnedRow(int y) const
{
    const int shown = reverseRows_ ? storedHeight_ - 1 - y : y;
    // Once transposed, a stored row lands as a shown column, so the columns axis decides.
    const Axis& axis = transposed_ ? columns_ : rows_;
    const auto at = static_cast<std::size_t>(shown);
    return axis.first[at] < axis.end[at];
}

void PictureScaler::AddTurnedRow(int y, const std::uint32_t* row, int count, int x0, int step)
{
    const int along = reverseRows_ ? storedHeight_ - 1 - y : y;
    for (int i = 0, x = x0; i < count; ++i, x += step) {
        const int across = reverseColumns_ ? storedWidth_ - 1 - x : x;
        // Mirroring is applied in stored coordinates first, and then the two axes are swapped when
        // transposed.
        const auto column = static_cast<std::size_t>(transposed_ ? along : across);
        const auto line = static_cast<std::size_t>(transposed_ ? across : along);
        const std::uint32_t pixel = row[i];
        for (int ty = rows_.first[line]; ty < rows_.end[line]; ++ty) {
            for (int tx = columns_.first[column]; tx < columns_.end[column]; ++tx) {
                if (sums_.empty()) {
                    ScreenRow(ty)[tx] = pixel;
                    continue;
                }
                std::uint32_t* sum = sums_.data() + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_.size) + static_cast<std::size_t>(tx)) * 3;
                sum[0] += pixel >> 16 & 0xFF;
                sum[1] += pixel >> 8 & 0xFF;
                sum[2] += pixel & 0xFF;
            }
        }
    }
}

void PictureScaler::AddRow(int y, const std::uint32_t* row, int count, int x0, int step)
{
    if (orientation_ != 1) {
        AddTurnedRow(y, row, count, x0, step);
        return;
    }
    const auto at = static_cast<std::size_t>(y);
    const int rowFirst = rows_.first[at], rowEnd = rows_.end[at];
    // A whole row is a full non-interlaced row as wide as the decoded picture.
    const bool wholeRow = x0 == 0 && step == 1 && count == static_cast<int>(columns_.first.size());
    for (int ty = rowFirst; ty < rowEnd; ++ty) {
        if (sums_.empty()) {
            std::uint32_t* target = ScreenRow(ty);
            if (wholeRow) {
                // The camera's pictures take this path: one load and one store a screen pixel.
                const std::uint16_t* source = columns_.source.data();
                for (int tx = 0; tx < columns_.size; ++tx)
                    target[tx] = row[source[tx]];
            } else {
                for (int i = 0, x = x0; i < count; ++i, x += step) {
                    const auto column = static_cast<std::size_t>(x);
                    for (int tx = columns_.first[column]; tx < columns_.end[column]; ++tx)
                        target[tx] = row[i];
                }
            }
            continue;
        }
        std::uint32_t* sums = sums_.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns_.size) * 3;
        // Only here does the pointer walk the row once in order, each screen pixel summing its
        // weight-long run.
        if (wholeRow && columns_.shared) {
            // Each decoded pixel belongs to one screen pixel: add up each one's run.
            const std::uint32_t* pixel = row;
            for (int tx = 0; tx < columns_.size; ++tx, sums += 3) {
                std::uint32_t red = 0, green = 0, blue = 0;
                for (const std::uint32_t* end = pixel + columns_.weight[static_cast<std::size_t>(tx)]; pixel < end; ++pixel) {
                    red += *pixel >> 16 & 0xFF;
                    green += *pixel >> 8 & 0xFF;
                    blue += *pixel & 0xFF;
                }
                sums[0] += red, sums[1] += green, sums[2] += blue;
            }
            continue;
        }
        // Interlaced passes and partial rows go pixel by pixel through each column's run.
        for (int i = 0, x = x0; i < count; ++i, x += step) {
            const auto column = static_cast<std::size_t>(x);
            const std::uint32_t pixel = row[i];
            for (int tx = columns_.first[column]; tx < columns_.end[column]; ++tx) {
                std::uint32_t* sum = sums + 3 * tx;
                sum[0] += pixel >> 16 & 0xFF;
                sum[1] += pixel >> 8 & 0xFF;
                sum[2] += pixel & 0xFF;
            }
        }
    }
}

void PictureScaler::Finish()
{
    if (sums_.empty())
        return;
    const std::uint32_t* sum = sums_.data();
    for (int ty = 0; ty < rows_.size; ++ty) {
        std::uint32_t* target = ScreenRow(ty);
        const std::uint32_t rowWeight = rows_.weight[static_cast<std::size_t>(ty)];
        for (int tx = 0; tx < columns_.size; ++tx, sum += 3) {
            // The weight is the count of decoded pixels added into this sum; a 2x2 block with reds
            // 10, 20, 30 and 41 gives (101 + 2) / 4 = 25.
            const std::uint32_t weight = rowWeight * columns_.weight[static_cast<std::size_t>(tx)];
            const std::uint32_t half = weight / 2;
            target[tx] = (sum[0] + half) / weight << 16 | (sum[1] + half) / weight << 8 | (sum[2] + half) / weight;
        }
    }
}
