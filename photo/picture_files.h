// The numbered picture files and the counter that numbers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SDL.h>

#include "partial_files.h"

inline constexpr char kCounterFile[] = "./photoorvel.dat";

// The number of the next picture, from "./photoorvel.dat" (two bytes,
// little-endian); 1 when the file is missing, is not a regular file of its own
// (a link to another file) or holds fewer than two bytes.
std::uint16_t ReadPictureCounter();
// Writes the two counter bytes over the start of the file, creating it if
// needed; false with the reason in `error` when the counter could not be kept
// (a link is never written through).
bool WritePictureCounter(std::uint16_t counter, std::string& error);
// "./capture/orvel-%06d.bmp".
std::string PictureFileName(std::uint16_t number);
// The first number from `counter` on, wrapping round, that no picture uses;
// none when every number is taken.
std::optional<std::uint16_t> FreePictureNumber(std::uint16_t counter);

// Which file could not be written, and the system's reason.
struct FileFailure {
    std::string file;
    std::string reason;
};

// Saves the surface as a new BMP file, picture `number`, completely or not at
// all: it is written beside it first and given its name when whole, never over
// an existing file; when something has taken the name meanwhile, the picture
// goes under the next free number. Returns the number it was saved under; on
// failure none, with what failed in `failure`, and no partial file left.
std::optional<std::uint16_t> SavePictureFile(SDL_Surface* surface, std::uint16_t number, FileFailure& failure);
// Saves the surface as the next picture: under the first free number from the
// counter on, which the counter then follows. Prints "PHOTOORVEL: Written to
// %s!" or, for the picture or the counter, what could not be written and why.
void SaveNextPicture(SDL_Surface* surface);
