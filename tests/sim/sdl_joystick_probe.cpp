// A small SDL program that uses the joystick as the handheld's programs do:
// it opens joystick 0 and, on every pass, reads a camera frame and then takes
// the queued events. It prints what it sees, one line each:
//   joysticks N / joystick NAME buttons B / down|up BUTTON frame F ticks T
// and ends on the press of button 8 or after the given number of passes.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 100;
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    SDL_SetVideoMode(320, 240, 32, 0);
    std::printf("joysticks %d\n", SDL_NumJoysticks());
    SDL_Joystick* joystick = SDL_JoystickOpen(0);
    if (joystick == nullptr) {
        SDL_Quit();
        return 0;
    }
    std::printf("joystick %s buttons %d\n", SDL_JoystickName(0), SDL_JoystickNumButtons(joystick));

    const int camera = open("/dev/video0", O_RDONLY);
    std::vector<unsigned char> frame(640 * 480 * 4);
    int frames = 0;
    bool done = false;
    for (int pass = 0; pass < passes && !done; ++pass) {
        if (camera >= 0 && read(camera, frame.data(), frame.size()) > 0)
            ++frames;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type != SDL_JOYBUTTONDOWN && event.type != SDL_JOYBUTTONUP)
                continue;
            const bool down = event.type == SDL_JOYBUTTONDOWN;
            std::printf("%s %d frame %d ticks %u\n", down ? "down" : "up", event.jbutton.button, frames,
                        SDL_GetTicks());
            done = done || (down && event.jbutton.button == 8);
        }
        SDL_Delay(2);
    }
    if (camera >= 0)
        close(camera);
    SDL_Quit();
    return 0;
}
