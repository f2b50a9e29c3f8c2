// Picture files of every kind the album shows, made for the tests: BMP as its
// writers store it, PNG through libpng and JPEG through libjpeg.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "album_scale.h"

namespace album_test {

// The areas the album draws into: the full view, and a page's top-left thumbnail.
constexpr ScreenArea kFullView{0, 0, 320, 240};
constexpr ScreenArea kThumbnail{1, 1, 158, 118};

// A 320x240 stand-in for the screen.
struct Screen {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(320 * 240, 0xDEADBEEF);
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)]; }
};

// Whether two screen words are the same colour within `tolerance` a channel (lossy coding).
bool Near(std::uint32_t a, std::uint32_t b, int tolerance);

// The bytes of the file that `write` makes.
std::vector<std::uint8_t> FileBytes(const std::function<void(const std::string&)>& write);

// The test pattern: blocks of 16 colours (2 for 1-bit pictures), so that
// paletted kinds can hold it exactly.
std::uint32_t PatternColour(int index);
int PatternIndex(int x, int y, int colours);

enum class BmpKind { Bits1, Bits4, Bits8, RunLength4, RunLength8, Bits16, Bits16Masks, Bits24, TopFirst24, Bits32,
                     Bits32Masks, Core8, Core24 };
// A w x h BMP of the pattern, or of one colour when `solid` is set.
std::vector<std::uint8_t> MakeBmp(BmpKind kind, int width, int height, bool solid = false, std::uint32_t colour = 0);

enum class PngKind { Rgb, Palette, PaletteWithTransparency, Grey, GreyAlpha, Rgba, Rgb16, Interlaced };
// Writes a PNG of the pattern (or of one colour) to `path`, compressed at zlib's `level`.
void WritePng(const std::string& path, PngKind kind, int width, int height, bool solid = false, std::uint32_t colour = 0,
              int level = 1);

enum class JpegKind { Baseline, Progressive, Grey };
void WriteJpeg(const std::string& path, JpegKind kind, int width, int height, bool solid = false,
               std::uint32_t colour = 0);

// A JPEG as phones and cameras write them: EXIF data with an orientation
// (0: no tag) and an embedded thumbnail, in one of the colour codings.
enum class JpegCoding { Colour, Progressive, Arithmetic, AdobeCmyk, AdobeYcck };
struct PhotoJpeg {
    PhotoJpeg(int w, int h, std::function<std::uint32_t(int, int)> c, JpegCoding k = JpegCoding::Colour)
        : width(w), height(h), colour(std::move(c)), coding(k)
    {
    }
    int width, height;
    std::function<std::uint32_t(int, int)> colour;  // 0x00RRGGBB at (x, y) as stored
    JpegCoding coding = JpegCoding::Colour;
    int orientation = 0;
    std::vector<std::uint8_t> thumbnail;  // a JPEG file's bytes, or none
    bool exif = false;                    // EXIF data even without orientation or thumbnail
    bool bigEndian = false;               // the EXIF data's byte order
};
std::vector<std::uint8_t> MakeJpeg(const PhotoJpeg& photo);
// The colours of a photo-like picture: smooth shading with fine noise (`seed` varies it).
std::function<std::uint32_t(int, int)> PhotoColours(int width, int height, int seed = 0);
// The EXIF data of an APP1 segment (after its length field).
std::vector<std::uint8_t> MakeExif(int orientation, const std::vector<std::uint8_t>& thumbnail, bool bigEndian);

}  // namespace album_test
