// Drawing the board from the camera's frame.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "orvel.h"

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The whole surface black.
void FillBlack(SDL_Surface* target);

// The board over the whole surface: each tile's 78x78 inner pixels of its
// home area of `frame` (320x240 camera pixels of 3 bytes, rows without gaps) in
// its present cell, and the white ring round the marked cell, which must lie on
// the board. The outermost ring of every other cell is black, the hole all black.
void DrawBoard(const std::uint8_t* frame, SDL_Surface* target);

// Reads one frame, draws the board from it onto the screen and flips it. A
// mark off the board returns to the hole first.
void Puzzle_DrawFrame(Orvel_Device* device);
