// puzzleorvel: a sliding puzzle on the live camera picture.
#include <cstdio>

#include <SDL.h>

#include "game.h"
#include "state.h"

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

    RunPuzzle();

    SDL_Quit();
    return 0;
}
