/*
 * Drawing helpers over the global screen surface: presenting flips it and then saves a dump, and
 * pixels are written through SurfaceRow.
 */
#include "screen.h"

#include <cstdio>

#include "state.h"

void PresentScreen()
{
    SDL_Flip(screen);
    DumpScreen();
}

void DumpScreen()
{
    static char name[48];
    // For example, 12345 ms gives "./screendump/c-000123.bmp"; two dumps within one tenth of a
    // second share the name, and the later one overwrites.
    std::snprintf(name, sizeof name, "./screendump/c-%06d.bmp", static_cast<int>(SDL_GetTicks() / 100));
    // Without the folder the open fails and nothing is written.
    if (SDL_RWops* file = SDL_RWFromFile(name, "wb"))
        SDL_SaveBMP_RW(screen, file, 1);
}

int BlitRegion(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h)
{
    SDL_Rect from{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect to{static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    return SDL_BlitSurface(src, &from, dst, &to);
}

void ClearScreen()
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}

void PutScreenPixel(int x, int y, std::uint32_t colour)
{
    SurfaceRow(screen, y)[x] = colour;
}
