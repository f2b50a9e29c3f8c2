/*
 * Builds and reads YUV 4:2:0 pictures: sized planes, access clamped at the bottom, conversion from
 * 8-bit RGB, a P6 reader feeding that conversion, a splitter of raw planar frames, and PSNR
 * between planes. Chroma planes are half the width rounded down by half the height rounded up.
 * FromRgb, YuvFrameBytes and YuvFramesFrom size them the same way, so a picture from any source
 * has the constructor's layout.
 */
#include "yuv-picture.h"

#include <algorithm>
#include <cmath>
#include <cctype>

namespace tools {

YuvPicture::YuvPicture(int w, int h)
    : width(w), height(h), y(std::size_t(w) * std::size_t(h)), u(std::size_t(w / 2) * std::size_t((h + 1) / 2)),
      v(u.size())
{
}

u8 YuvPicture::Luma(int x, int line) const
{
    // Only the line is clamped, so reads past the last line repeat it; x must already lie within
    // the width.
    return y[std::size_t(std::min(line, height - 1) * width + x)];
}

u8 YuvPicture::Chroma(const std::vector<u8>& plane, int x, int line) const
{
    return plane[std::size_t(std::min(line, ChromaHeight() - 1) * ChromaWidth() + x)];
}

YuvPicture FromRgb(int width, int height, const std::vector<u8>& rgb)
{
    YuvPicture picture(width, height);
    // Chroma is computed at full resolution first so each 2x2 block is averaged before rounding.
    std::vector<double> cb(std::size_t(width * height)), cr(cb.size());
    for (int i = 0; i < width * height; ++i) {
        const double r = rgb[std::size_t(3 * i)], g = rgb[std::size_t(3 * i + 1)], b = rgb[std::size_t(3 * i + 2)];
        picture.y[std::size_t(i)] = u8(std::clamp(std::lround(0.299 * r + 0.587 * g + 0.114 * b), 0L, 255L));
        cb[std::size_t(i)] = -0.168736 * r - 0.331264 * g + 0.5 * b + 128;
        cr[std::size_t(i)] = 0.5 * r - 0.418688 * g - 0.081312 * b + 128;
    }
    for (int line = 0; line < picture.ChromaHeight(); ++line)
        for (int x = 0; x < picture.ChromaWidth(); ++x) {
            double sumU = 0, sumV = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // An odd height counts the last row twice and an odd width leaves the last
                    // column out: a 5x3 picture's chroma uses columns 0 to 3 and rows 0, 1, 2, 2.
                    const int at = std::min(2 * line + dy, height - 1) * width + 2 * x + dx;
                    sumU += cb[std::size_t(at)];
                    sumV += cr[std::size_t(at)];
                }
            const std::size_t at = std::size_t(line * picture.ChromaWidth() + x);
            picture.u[at] = u8(std::clamp(std::lround(sumU / 4), 0L, 255L));
            picture.v[at] = u8(std::clamp(std::lround(sumV / 4), 0L, 255L));
        }
    return picture;
}

std::optional<YuvPicture> ParsePpm(const std::vector<u8>& bytes)
{
    std::size_t at = 0;
    // The header's fields are separated by white space; comments run to the line's end.
    auto skipSpace = [&] {
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
    };
    // Digits only, stopped before they could exceed any size served.
    auto number = [&](int& value) {
        skipSpace();
        const std::size_t first = at;
        value = 0;
        // Stops once the value passes MaxPictureSide, so it cannot overflow int; the too-large
        // value is then refused by the size check after the header.
        while (at < bytes.size() && std::isdigit(bytes[at]) && value <= MaxPictureSide)
            value = value * 10 + (bytes[at++] - '0');
        return at > first;
    };
    int width = 0, height = 0, maxValue = 0;
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        return std::nullopt;
    at = 2;
    // Exactly one white-space byte must follow the maximum value before the pixels.
    if (!number(width) || !number(height) || !number(maxValue) || at >= bytes.size() || !std::isspace(bytes[at]))
        return std::nullopt;
    ++at;  // the one white-space byte before the pixels
    if (width < 2 || height < 1 || width > MaxPictureSide || height > MaxPictureSide || maxValue != 255)
        return std::nullopt;
    const std::size_t rgbBytes = 3 * std::size_t(width) * std::size_t(height);
    // Here at is at most the size, so the subtraction cannot wrap.
    if (bytes.size() - at < rgbBytes)
        return std::nullopt;
    const auto from = bytes.begin() + std::ptrdiff_t(at);
    return FromRgb(width, height, std::vector<u8>(from, from + std::ptrdiff_t(rgbBytes)));
}

std::size_t YuvFrameBytes(int width, int height)
{
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    // 352x288 gives 101376 + 2 x 176 x 144 = 152064 bytes.
    return luma + 2 * (std::size_t(width) / 2) * ((std::size_t(height) + 1) / 2);
}

std::vector<YuvPicture> YuvFramesFrom(const std::vector<u8>& bytes, int width, int height)
{
    std::vector<YuvPicture> frames;
    const std::size_t frameBytes = YuvFrameBytes(width, height);
    // Comparing what remains cannot overflow; a trailing partial frame is dropped.
    for (std::size_t at = 0; bytes.size() - at >= frameBytes; at += frameBytes) {
        YuvPicture frame(width, height);
        auto from = bytes.begin() + std::ptrdiff_t(at);
        // Each frame is the Y plane, then U, then V, back to back.
        std::copy_n(from, frame.y.size(), frame.y.begin());
        from += std::ptrdiff_t(frame.y.size());
        std::copy_n(from, frame.u.size(), frame.u.begin());
        std::copy_n(from + std::ptrdiff_t(frame.u.size()), frame.v.size(), frame.v.begin());
        frames.push_back(std::move(frame));
    }
    return frames;
}

double Psnr(const std::vector<u8>& reference, const std::vector<u8>& decoded)
{
    double squared = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const double difference = double(reference[i]) - double(decoded[i]);
        squared += difference * difference;
    }
    // Identical planes give 99 dB instead of an infinite ratio.
    if (squared == 0)
        return 99.0;
    return 10 * std::log10(255.0 * 255.0 * double(reference.size()) / squared);
}

}  // namespace tools
