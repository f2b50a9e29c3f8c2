/*
 * Runs one game from seeding to the final black screen: the board is shuffled before the camera
 * opens, a first frame is drawn at once, and each loop pass handles queued joystick presses, draws
 * a frame and pauses.
 */
#include "game.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board.h"
#include "desktop_input.h"
#include "draw.h"
#include "state.h"

namespace {

constexpr Uint32 kFramePause = 30;

}  // namespace

void PlayUntilQuit()
{
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (PollInput(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN && PressButton(event.jbutton.button))
                quit = true;
        }
        Puzzle_DrawFrame(camera);
        // SDL_Delay counts milliseconds, so each pass adds 30 ms on top of its own read and draw
        // time.
        SDL_Delay(kFramePause);
    }
}

void RunPuzzle()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Puzzle_Shuffle();
    camera = Orvel_OpenDefault();
    if (camera == nullptr) {
        std::printf("PUZZLEORVEL: Could not open video device\n");
    } else {
        std::printf("PUZZLEORVEL: Opened camera device\n");
        Puzzle_DrawFrame(camera);
        PlayUntilQuit();
        Orvel_Close(camera);
        camera = nullptr;
    }
    FillBlack(screen);
    SDL_Flip(screen);
}
