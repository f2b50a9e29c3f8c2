// The puzzle program's program-wide state: one instance each, alive from
// start-up to exit.
#pragma once

#include <array>

#include <SDL.h>

#include "orvel.h"

// The 320x240, 32-bit software video surface (pixels 0x00RRGGBB).
extern SDL_Surface* screen;
// The open camera while the game runs; null before it is opened and after it is closed.
extern Orvel_Device* camera;

// Entry t (0..10) is the cell tile t lies in; entry 11 is the cell of the hole.
// Always a permutation of 0..11.
extern std::array<int, 12> tile_cell;
// From the hole's cell to the marked cell: -4 above, -1 previous, 0 the hole, +1 next, +4 below.
extern int move_offset;
// The running sum of the buttons that count towards the cheat.
extern int cheat_sum;
