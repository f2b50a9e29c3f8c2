// The numbered picture files and the counter that numbers them.
#pragma once

#include <cstdint>
#include <string>

#include <SDL.h>

// The number of the next picture, from "./photoorvel.dat" (two bytes,
// little-endian); 1 when the file is missing or holds fewer than two bytes.
std::uint16_t ReadPictureCounter();
// Writes the two counter bytes over the start of the file, creating it if needed.
void WritePictureCounter(std::uint16_t counter);
// "./capture/orvel-%06d.bmp".
std::string PictureFileName(std::uint16_t number);
// Saves the surface as a BMP file under `name`, completely or not at all: it is
// written beside it first and renamed over it when whole. On failure returns
// false with the reason in `error`, and any file of that name is left as it was.
bool SavePictureFile(SDL_Surface* surface, const std::string& name, std::string& error);
