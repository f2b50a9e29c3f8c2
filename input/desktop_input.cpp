/*
 * Turns keyboard and window events into button events of joystick 0. PollInput takes one event
 * from SDL; when it is a bound key or the close request, MakeButtonEvent rewrites that same event
 * in place. ButtonForKey searches the binding table in order. Several keys may share a button, but
 * no key appears twice in the table.
 */
#include "desktop_input.h"

namespace {

// Closing the window presses button 8, the same button as Escape.
constexpr int kQuitButton = 8;

struct KeyBinding {
    SDLKey key;
    int button;
};

// The stick's eight directions counter-clockwise from up: the arrows, and the
// keypad laid out as the stick (with or without Num Lock).
constexpr KeyBinding kBindings[] = {
    {SDLK_UP, 0},        {SDLK_KP8, 0},
    {SDLK_KP7, 1},       {SDLK_HOME, 1},
    {SDLK_LEFT, 2},      {SDLK_KP4, 2},
    {SDLK_KP1, 3},       {SDLK_END, 3},
    {SDLK_DOWN, 4},      {SDLK_KP2, 4},
    {SDLK_KP3, 5},       {SDLK_PAGEDOWN, 5},
    {SDLK_RIGHT, 6},     {SDLK_KP6, 6},
    {SDLK_KP9, 7},       {SDLK_PAGEUP, 7},
    {SDLK_ESCAPE, 8},
    {SDLK_p, 9},
    {SDLK_SPACE, 10},
    {SDLK_BACKSPACE, 11},
    {SDLK_z, 12},
    {SDLK_x, 13},
    {SDLK_TAB, 14},
    {SDLK_a, 15},
    {SDLK_s, 16},
    {SDLK_d, 17},
    {SDLK_RETURN, 18},   {SDLK_KP_ENTER, 18},  {SDLK_KP5, 18},
};

void MakeButtonEvent(SDL_Event* event, Uint8 type, int button)
{
    event->jbutton.type = type;
    event->jbutton.which = 0;
    event->jbutton.button = static_cast<Uint8>(button);
    // The state field matches the type: a press for SDL_JOYBUTTONDOWN, a release otherwise.
    event->jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
}

}  // namespace

int ButtonForKey(SDLKey key)
{
    // A linear search; each key has one entry, so the first match is the only one.
    for (const KeyBinding& binding : kBindings) {
        if (binding.key == key)
            return binding.button;
    }
    return -1;
}

int PollInput(SDL_Event* event)
{
    if (SDL_PollEvent(event) == 0)
        return 0;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Unbound keys come back unchanged, still as keyboard events.
        if (const int button = ButtonForKey(event->key.keysym.sym); button >= 0)
            MakeButtonEvent(event, event->type == SDL_KEYDOWN ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP, button);
        break;
    case SDL_QUIT:
        // The close request gives only a press; no release follows it.
        MakeButtonEvent(event, SDL_JOYBUTTONDOWN, kQuitButton);
        break;
    default:
        break;
    }
    // Returns 1 for every event taken from SDL, whether converted or not.
    return 1;
}
