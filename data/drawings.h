// The photo program's three images, each drawn from scratch.
#pragma once

#include "canvas.h"

// The photo program sets this colour as the sprite sheet's colour key: the screen shows through it.
inline constexpr Rgb kTransparent{255, 0, 255};

// "splash.png": the start screen, 320x240.
Canvas DrawSplash();
// "keys.png": every button binding of the photo camera and the puzzle with its desktop keys, 320x240.
Canvas DrawKeys();
// "osd.bmp": the sprite sheet with the counter digits, the battery icons and the two messages.
Canvas DrawOsdSheet();
// The sheet enlarged `scale` times over light, dark and coloured backdrops in place of the
// transparent colour, to judge how the sprites read over a camera picture.
Canvas DrawOsdPreview(const Canvas& sheet, int scale);
