// Screens as PNG pictures: 0x00RRGGBB words in, an 8-bit RGB file out.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes `height` rows of `width` words, rows `pitch` words apart, to a new
// file at `path`. An existing file is left alone and counts as a failure.
bool WriteScreenPng(const char* path, const std::uint32_t* pixels, int width, int height, std::size_t pitch);
