// A natural-looking synthetic picture: a sky with a sun, textured hills, a house
// with sharp edges and fine detail. Deterministic, so test vectors and benchmark
// input can be made anywhere without shipping photographs.
#pragma once

#include "yuv-picture.h"

namespace tools {

YuvPicture MakeTestPicture(int width, int height, unsigned seed = 1);

}  // namespace tools
