// The numbered picture files and the counter that numbers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SDL.h>

inline constexpr char kCounterFile[] = "./photoorvel.dat";

// The number of the next picture, from "./photoorvel.dat" (two bytes,
// little-endian); 1 when the file is missing, is not a regular file or holds
// fewer than two bytes.
std::uint16_t ReadPictureCounter();
// Writes the two counter bytes over the start of the file, creating it if
// needed; false with the reason in `error` when the counter could not be kept.
bool WritePictureCounter(std::uint16_t counter, std::string& error);
// "./capture/orvel-%06d.bmp".
std::string PictureFileName(std::uint16_t number);
// The name a picture is written under until it is whole: the final name and ".part".
std::string PartialPictureName(const std::string& name);
// True for a folder entry that is the partial file of an unfinished save.
bool IsPartialPictureName(const char* entry);
// The first number from `counter` on, wrapping round, that no picture uses
// and whose partial name holds nothing but an unfinished save; none when
// every number is taken.
std::optional<std::uint16_t> FreePictureNumber(std::uint16_t counter);

// Which file could not be written, and the system's reason.
struct FileFailure {
    std::string file;
    std::string reason;
};

// Saves the surface as a new BMP file `name`, completely or not at all: it is
// written beside it first and given its name when whole, never over an
// existing file. On failure returns false with what failed in `failure`, and
// leaves no partial file.
bool SavePictureFile(SDL_Surface* surface, const std::string& name, FileFailure& failure);
// Saves the surface as the next picture: under the first free number from the
// counter on, which the counter then follows. Prints "PHOTOORVEL: Written to
// %s!" or, for the picture or the counter, what could not be written and why.
void SaveNextPicture(SDL_Surface* surface);
