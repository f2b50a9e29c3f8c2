// Desktop input for both programs: a desktop has no handheld joystick, so
// keyboard keys stand in for its buttons and closing the window for button 8.
// Events arrive as the handheld's own: SDL_JOYBUTTONDOWN / SDL_JOYBUTTONUP of
// joystick 0 with the button number; the joystick's events pass unchanged.
#pragma once

#include <SDL.h>

// The handheld button a key stands for, or -1.
int ButtonForKey(SDLKey key);

// SDL_PollEvent, with mapped keys and the window's close request turned into
// joystick button events. Unmapped keys and everything else pass unchanged.
int PollInput(SDL_Event* event);
