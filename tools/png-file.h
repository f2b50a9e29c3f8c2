// PNG pictures in memory, through libpng: read as 8-bit RGB whatever their form, and
// written as 8-bit RGB.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "rgb-picture.h"

namespace tools {

// True when the bytes start with the PNG signature.
bool LooksLikePng(const std::vector<u8>& bytes);

// The picture, or why it cannot be read; pictures larger than `maxSide` pixels either
// way are refused before any pixel is decoded.
std::variant<RgbPicture, std::string> DecodePng(const std::vector<u8>& bytes, int maxSide);

// The PNG file's bytes, or why it cannot be made.
std::variant<std::vector<u8>, std::string> EncodePng(const RgbPicture& picture);

}  // namespace tools
