// liborvel-screen-recorder: preloaded into an unmodified SDL program
// (LD_PRELOAD), it keeps every screen the program presents as a PNG picture
// in the folder named by ORVEL_SCREENS:
//   screen-NNNNNN.png          the Nth presented screen, counted from 1;
//   press-NNN-button-BB.png    the screen that was showing when the program took
//                              its Nth button press (button BB) from the event
//                              queue: a fixed point of a scripted tour to pick
//                              screenshots by.
// Without ORVEL_SCREENS, or when the folder cannot be written, the program runs as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "screen-png.h"

namespace {

int presented = 0;
int presses = 0;
char lastScreen[4096];

const char* Folder()
{
    const char* folder = std::getenv("ORVEL_SCREENS");
    return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The surface's pixels as 0x00RRGGBB words; only 32-bit surfaces are recorded.
bool WriteSurface(const char* path, SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    if (format->BitsPerPixel != 32)
        return false;
    const int width = surface->w;
    const int height = surface->h;
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                 static_cast<std::size_t>(y) * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t r = ((p & format->Rmask) >> format->Rshift) << format->Rloss;
            const std::uint32_t g = ((p & format->Gmask) >> format->Gshift) << format->Gloss;
            const std::uint32_t b = ((p & format->Bmask) >> format->Bshift) << format->Bloss;
            words[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return WriteScreenPng(path, words.data(), width, height, static_cast<std::size_t>(width));
}

void RecordScreen(SDL_Surface* surface)
{
    const char* folder = Folder();
    if (folder == nullptr || surface == nullptr || surface != SDL_GetVideoSurface())
        return;
    ++presented;
    std::snprintf(lastScreen, sizeof lastScreen, "%s/screen-%06d.png", folder, presented);
    if (!WriteSurface(lastScreen, surface))
        lastScreen[0] = '\0';
}

void RecordPress(const SDL_Event& event)
{
    const char* folder = Folder();
    if (folder == nullptr || event.type != SDL_JOYBUTTONDOWN)
        return;
    ++presses;
    if (lastScreen[0] == '\0')
        return;
    char name[4096];
    std::snprintf(name, sizeof name, "%s/press-%03d-button-%02d.png", folder, presses, event.jbutton.button);
    link(lastScreen, name);  // the same picture under a second name; a failure only loses the shot
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SDL_Flip(SDL_Surface* surface)
{
    static const auto real = Next<int (*)(SDL_Surface*)>("SDL_Flip");
    const int result = real(surface);
    RecordScreen(surface);
    return result;
}

extern "C" __attribute__((visibility("default"))) int SDL_PollEvent(SDL_Event* event)
{
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    const int result = real(event);
    if (result != 0 && event != nullptr)
        RecordPress(*event);
    return result;
}
