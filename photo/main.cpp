// photoorvel: start-up, the mode loop between capture and album, shutdown.
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <SDL_image.h>

#include "modes.h"
#include "screen.h"
#include "state.h"

namespace {

constexpr Uint32 kSplashWait = 2100;
constexpr Uint32 kKeysWait = 3000;

bool FileOpens(const char* path)
{
    const int fd = open(path, O_RDONLY);
    if (fd == -1)
        return false;
    close(fd);
    return true;
}

// A start image over the whole screen, kept for `wait` ms; skipped without
// the file. An image that does not decode still presents the screen and waits.
void ShowStartImage(const char* path, Uint32 wait)
{
    if (!FileOpens(path))
        return;
    SDL_Surface* image = IMG_Load(path);
    if (image != nullptr) {
        BlitRegion(image, screen, 0, 0, 0, 0, 320, 240);
        SDL_FreeSurface(image);
    }
    PresentScreen();
    SDL_Delay(wait);
}

bool LoadSpriteSheet()
{
    constexpr const char* kSheet = "data/osd.bmp";
    if (!FileOpens(kSheet)) {
        std::printf("%s not found\n", kSheet);
        return false;
    }
    SDL_Surface* loaded = IMG_Load(kSheet);
    if (loaded != nullptr) {
        osd = SDL_DisplayFormat(loaded);
        SDL_FreeSurface(loaded);
    }
    if (osd == nullptr) {
        // Every frame draws from the sheet: without it the program cannot run.
        std::printf("%s cannot be read: %s\n", kSheet, SDL_GetError());
        return false;
    }
    SDL_SetColorKey(osd, SDL_SRCCOLORKEY, SDL_MapRGB(osd->format, 255, 0, 255));
    return true;
}

}  // namespace

int main(int, char**)
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    screen = SDL_SetVideoMode(320, 240, 32, 0);
    if (screen == nullptr) {
        std::printf("SDL_SetVideoMode screen not initialised.\n");
        return 2;
    }
    SDL_ShowCursor(0);
    SDL_JoystickOpen(0);

    ShowStartImage("data/splash.png", kSplashWait);
    ShowStartImage("data/keys.png", kKeysWait);
    if (!LoadSpriteSheet())
        return 1;

    int done = 0;
    while (done == 0) {
        done = RunCaptureMode();
        if (done == 0)
            done = RunAlbumMode();
    }

    ClearScreen();
    PresentScreen();
    SDL_Quit();
    return 0;
}
