// Taking a picture: a fresh frame through the effect, saved as the next
// numbered BMP, with the LED line low while it is saved.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "effects.h"
#include "hardware.h"
#include "modes.h"
#include "picture_files.h"
#include "screen.h"
#include "state.h"

namespace {

constexpr Uint32 kShowPicture = 2400;

}  // namespace

void TakePicture(Orvel_Device* camera)
{
    std::puts("PHOTOORVEL: Taking picture!");
    // A frame that could not be read would be saved as whatever the buffer held.
    if (Orvel_ReadFrame(camera) < 0) {
        std::printf("PHOTOORVEL: Could not take a picture: %s\n", std::strerror(errno));
        return;
    }
    Orvel_AdjustBrightness(camera);
    // The picture is the converted frame alone, without marks or indicators.
    ConvertFrame(camera->buffer, static_cast<std::uint32_t*>(screen->pixels), effect, screen->pitch);
    PresentScreen();
    LedSaveStart();
    SaveNextPicture(screen);
    sync();

    SDL_Delay(kShowPicture);
    LedSaveEnd();
    UpdateFreePictures();
}
