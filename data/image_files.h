// Writing a canvas as the two file kinds the photo program loads.
#pragma once

#include <string>

#include "canvas.h"

// An 8-bit RGB PNG (no alpha, no interlacing). Throws std::runtime_error when it cannot write.
void WritePng(const Canvas& canvas, const std::string& path);
// An uncompressed bottom-up BMP with 24 bits per pixel. Throws std::runtime_error when it cannot write.
void WriteBmp24(const Canvas& canvas, const std::string& path);
