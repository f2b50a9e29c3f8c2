// Taking a picture: a fresh frame through the effect, saved as the next
// numbered BMP, with the LED line low while it is saved.
#include <cstdio>
#include <string>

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
    Orvel_ReadFrame(camera);
    Orvel_AdjustBrightness(camera);
    // The picture is the converted frame alone, without marks or indicators.
    ConvertFrame(camera->buffer, static_cast<std::uint32_t*>(screen->pixels), effect, screen->pitch);
    PresentScreen();
    LedSaveStart();

    const std::uint16_t counter = ReadPictureCounter();
    const std::string name = PictureFileName(counter);
    std::string error;
    if (SavePictureFile(screen, name, error)) {
        WritePictureCounter(static_cast<std::uint16_t>(counter + 1));
        std::printf("PHOTOORVEL: Written to %s!\n", name.c_str());
    } else {
        // The number stays free for the next picture.
        std::printf("PHOTOORVEL: Could not write %s: %s\n", name.c_str(), error.c_str());
    }
    sync();

    SDL_Delay(kShowPicture);
    LedSaveEnd();
    UpdateFreePictures();
}
