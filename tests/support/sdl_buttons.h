// Queuing the handheld's button presses in SDL's event queue, as the
// joystick driver would deliver them.
#pragma once

#include <vector>

#include <SDL.h>

namespace testsupport {

// SDL_JOYBUTTONDOWN events of joystick 0, added together, so that a loop
// that drains the queue takes them all in one pass. False when SDL refused them.
bool QueueButtons(const std::vector<int>& buttons);

}  // namespace testsupport
