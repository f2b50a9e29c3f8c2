// Picture files of every kind the album shows, made for the tests: BMP as its
// writers store it, PNG through libpng and JPEG through libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace album_test {

// The test pattern: blocks of 16 colours (2 for 1-bit pictures), so that
// paletted kinds can hold it exactly.
std::uint32_t PatternColour(int index);
int PatternIndex(int x, int y, int colours);

enum class BmpKind { Bits1, Bits4, Bits8, RunLength4, RunLength8, Bits16, Bits16Masks, Bits24, TopFirst24, Bits32,
                     Bits32Masks, Core8, Core24 };
// A w x h BMP of the pattern, or of one colour when `solid` is set.
std::vector<std::uint8_t> MakeBmp(BmpKind kind, int width, int height, bool solid = false, std::uint32_t colour = 0);

enum class PngKind { Rgb, Palette, PaletteWithTransparency, Grey, GreyAlpha, Rgba, Rgb16, Interlaced };
// Writes a PNG of the pattern (or of one colour) to `path`.
void WritePng(const std::string& path, PngKind kind, int width, int height, bool solid = false, std::uint32_t colour = 0);

enum class JpegKind { Baseline, Progressive, Grey };
void WriteJpeg(const std::string& path, JpegKind kind, int width, int height, bool solid = false,
               std::uint32_t colour = 0);

}  // namespace album_test
