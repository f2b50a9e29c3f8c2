// The photo program's program-wide state: one instance each, alive from
// start-up to exit.
#pragma once

#include <SDL.h>

// The 320x240, 32-bit software video surface (pixels 0x00RRGGBB).
extern SDL_Surface* screen;
// The sprite sheet in the screen's format, magenta transparent.
extern SDL_Surface* osd;
// The selected colour effect, 0..6; kept across visits to the album.
extern int effect;
// Battery icon level 0..3, set on every viewfinder frame.
extern int batteryLevel;
// How many more pictures fit on the card, measured on entry to capture mode and after each picture.
extern int freePictures;
// The register window: "/dev/mem" and its mapping, MAP_FAILED when there is none.
extern int memFd;
extern void* ledWindow;
