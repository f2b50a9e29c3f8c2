#include "yuv-picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tools {

YuvPicture::YuvPicture(int w, int h)
    : width(w), height(h), y(std::size_t(w * h)), u(std::size_t(w / 2 * ((h + 1) / 2))), v(u.size())
{
}

u8 YuvPicture::Luma(int x, int line) const
{
    return y[std::size_t(std::min(line, height - 1) * width + x)];
}

u8 YuvPicture::Chroma(const std::vector<u8>& plane, int x, int line) const
{
    return plane[std::size_t(std::min(line, ChromaHeight() - 1) * ChromaWidth() + x)];
}

YuvPicture FromRgb(int width, int height, const std::vector<u8>& rgb)
{
    YuvPicture picture(width, height);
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

std::optional<YuvPicture> ReadPpm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    // The header's fields are separated by white space; comments start with '#'.
    auto next = [&file](int& value) {
        file >> std::ws;
        while (file.peek() == '#') {
            file.ignore(1 << 20, '\n');
            file >> std::ws;
        }
        return bool(file >> value);
    };
    if (!(file >> magic) || magic != "P6" || !next(width) || !next(height) || !next(maxValue))
        return std::nullopt;
    if (width < 2 || height < 1 || width > 8192 || height > 8192 || maxValue != 255)
        return std::nullopt;
    file.get();  // the one white-space byte before the pixels
    std::vector<u8> rgb(std::size_t(3 * width * height));
    if (!file.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
        return std::nullopt;
    return FromRgb(width, height, rgb);
}

std::optional<std::vector<YuvPicture>> ReadYuvFrames(const std::string& path, int width, int height)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    std::vector<YuvPicture> frames;
    const YuvPicture shape(width, height);
    const std::size_t frameBytes = shape.y.size() + 2 * shape.u.size();
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        YuvPicture frame = shape;
        auto from = bytes.begin() + std::ptrdiff_t(at);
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
    if (squared == 0)
        return 99.0;
    return 10 * std::log10(255.0 * 255.0 * double(reference.size()) / squared);
}

}  // namespace tools
