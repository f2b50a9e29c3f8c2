/*
 * Defines the shared state: tile t starts in cell t, the hole in cell 11.
 */
#include "state.h"

SDL_Surface* screen = nullptr;
Orvel_Device* camera = nullptr;
std::array<int, 12> tile_cell = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
int move_offset = 0;
int cheat_sum = 0;
