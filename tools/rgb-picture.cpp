#include "rgb-picture.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

u8 Clamped(double value) { return u8(std::clamp(std::lround(value), 0L, 255L)); }

// The full-range BT.601 inverse of the conversion tavi-encode makes its planes with.
void PutYuv(u8* rgb, double y, double u, double v)
{
    rgb[0] = Clamped(y + 1.402 * (v - 128));
    rgb[1] = Clamped(y - 0.344136 * (u - 128) - 0.714136 * (v - 128));
    rgb[2] = Clamped(y + 1.772 * (u - 128));
}

class FrameReader {
public:
    FrameReader(const u8* frame, std::size_t size) : frame_(frame), size_(size) {}
    u8 At(std::size_t index, u8 outside) const { return index < size_ ? frame_[index] : outside; }

private:
    const u8* frame_;
    std::size_t size_;
};

// Green where row plus column is even, red on the other columns of even rows, blue on
// those of odd rows.
int BayerColour(int x, int line) { return (x + line) % 2 == 0 ? 1 : line % 2 == 0 ? 0 : 2; }

}  // namespace

RgbPicture RgbFromFrame(const u8* frame, std::size_t size, int width, int height, FrameForm form)
{
    RgbPicture picture{width, height, std::vector<u8>(std::size_t(width) * std::size_t(height) * 3)};
    const FrameReader reader(frame, size);
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    for (std::size_t line = 0; line < h; ++line)
        for (std::size_t x = 0; x < w; ++x) {
            u8* out = &picture.rgb[3 * (line * w + x)];
            if (form == FrameForm::Bayer) {
                // A pixel keeps its own colour; each other colour is the mean of the
                // neighbours that carry it (two or four of them inside the picture).
                const int own = BayerColour(int(x), int(line));
                int sums[3] = {}, counts[3] = {};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const long nx = long(x) + dx, ny = long(line) + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const int colour = BayerColour(int(nx), int(ny));
                        sums[colour] += reader.At(std::size_t(ny) * w + std::size_t(nx), 0);
                        ++counts[colour];
                    }
                for (int colour = 0; colour < 3; ++colour)
                    out[colour] = colour == own     ? reader.At(line * w + x, 0)
                                  : counts[colour] ? u8((sums[colour] + counts[colour] / 2) / counts[colour])
                                                   : 0;
                continue;
            }
            if (form == FrameForm::Planar) {
                const std::size_t luma = w * h, plane = luma / 4, stride = std::max<std::size_t>(w / 2, 1);
                const std::size_t chroma = std::min((line / 2) * stride + x / 2, plane ? plane - 1 : 0);
                PutYuv(out, reader.At(line * w + x, 0), reader.At(luma + chroma, 128),
                       reader.At(luma + plane + chroma, 128));
                continue;
            }
            // Interleaved: 6-byte groups of 4 luma samples and a chroma pair; U pairs on
            // the even lines of each pair of lines, V pairs on the odd ones.
            const std::size_t stride = 3 * w / 2, group = 6 * (x / 4), pair = 4 + (x / 2) % 2;
            const std::size_t uLine = line & ~std::size_t(1), vLine = uLine + 1;  // past the frame: grey
            PutYuv(out, reader.At(line * stride + group + x % 4, 0), reader.At(uLine * stride + group + pair, 128),
                   reader.At(vLine * stride + group + pair, 128));
        }
    return picture;
}

}  // namespace tools
