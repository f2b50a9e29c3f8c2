// Capture mode: the live viewfinder with its colour effects.
#include <cstdio>

#include "desktop_input.h"
#include "effects.h"
#include "hardware.h"
#include "modes.h"
#include "overlay.h"
#include "screen.h"
#include "state.h"

namespace {

constexpr Uint32 kFramePause = 120;
constexpr Uint32 kNoCameraWait = 3000;

// The buttons arrive as numbers in event.jbutton.button, and two of them take a picture.
enum Button {
    kButtonQuit = 8,
    kButtonPicture = 10,
    kButtonPictureToo = 11,
    kButtonPreviousEffect = 12,
    kButtonNextEffect = 13,
    kButtonAlbum = 14,
};

// The wait keeps the message on screen before RunCaptureMode returns 1, which ends the program.
void ShowNoCamera()
{
    ClearScreen();
    DrawSprite(kNoCameraSprite, 105, 116);
    PresentScreen();
    std::printf("PHOTOORVEL: Could not open video device\n");
    SDL_Delay(kNoCameraWait);
}

}  // namespace

void DrawLiveView(Orvel_Device* camera)
{
    // The overlays come after ConvertFrame because it rewrites every screen pixel and would wipe
    // anything drawn before it.
    Orvel_ReadFrame(camera);
    Orvel_AdjustBrightness(camera);
    auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
    ConvertFrame(camera->buffer, pixels, effect, screen->pitch);
    // Dividing the byte pitch by 4 gives the row stride in 32-bit words, the unit that pixels is
    // indexed in.
    DrawFramingMarks(pixels, screen->pitch / 4);
    ReadBatteryLevel();
    DrawBatteryIcon();
    DrawFreePictures();
    PresentScreen();
}

int RunCaptureMode()
{
    Orvel_Device* camera = Orvel_OpenDefault();
    if (camera == nullptr) {
        ShowNoCamera();
        return 1;
    }
    std::printf("PHOTOORVEL: Opened camera device\n");
    // The window is mapped on every entry to this mode and released on every exit, whether to the
    // album or to quit.
    OpenLedWindow();
    UpdateFreePictures();

    for (;;) {
        SDL_Event event;
        // Every pending event is handled before each frame, and only button presses count.
        while (PollInput(&event)) {
            if (event.type != SDL_JOYBUTTONDOWN)
                continue;
            switch (event.jbutton.button) {
            case kButtonQuit:
            case kButtonAlbum:
                CloseLedWindow();
                Orvel_Close(camera);
                // Quit gives 1, which ends the program; the album button gives 0, which hands over
                // to album mode.
                return event.jbutton.button == kButtonQuit ? 1 : 0;
            case kButtonPicture:
            case kButtonPictureToo:
                TakePicture(camera);
                break;
            case kButtonPreviousEffect:
                // The effects wrap round: previous from 0 gives 6, and next from 6 gives 0.
                effect = effect == 0 ? kEffectCount - 1 : effect - 1;
                break;
            case kButtonNextEffect:
                effect = effect == kEffectCount - 1 ? 0 : effect + 1;
                break;
            default:
                break;
            }
        }
        DrawLiveView(camera);
        SDL_Delay(kFramePause);
    }
}
