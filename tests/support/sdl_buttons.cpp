/*
 * Builds one SDL_JOYBUTTONDOWN event per button, all for joystick 0, and adds them in a single
 * SDL_PeepEvents call.
 */
#include "sdl_buttons.h"

namespace testsupport {

bool QueueButtons(const std::vector<int>& buttons)
{
    std::vector<SDL_Event> events(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        events[i].jbutton.type = SDL_JOYBUTTONDOWN;
        events[i].jbutton.which = 0;
        events[i].jbutton.button = static_cast<Uint8>(buttons[i]);
        events[i].jbutton.state = SDL_PRESSED;
    }
    const int count = static_cast<int>(events.size());
    // True only when SDL added every event; an empty list adds none and gives true.
    return SDL_PeepEvents(events.data(), count, SDL_ADDEVENT, 0) == count;
}

}  // namespace testsupport
