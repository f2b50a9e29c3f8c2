// Drawing on the screen surface.
#pragma once

#include <cstddef>
#include <cstdint>

#include <SDL.h>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0;

// SDL_Flip of the screen, then DumpScreen.
void PresentScreen();
// Writes the screen to "./screendump/c-%06d.bmp" (tenths of a second since
// start-up) when that folder exists.
void DumpScreen();
// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst; SDL clips and honours the colour key.
int BlitRegion(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h);
// Fills the whole screen with black; does not present it.
void ClearScreen();

// Row y of a 32-bit surface, through its pitch.
inline std::uint32_t* SurfaceRow(SDL_Surface* surface, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

void PutScreenPixel(int x, int y, std::uint32_t colour);
