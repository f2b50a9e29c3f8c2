// The photo program's two modes. Each runs its own polling loop and returns
// 0 to hand over to the other mode, anything else to end the program.
#pragma once

#include "orvel.h"

int RunCaptureMode();
int RunAlbumMode();

// One viewfinder frame: read, convert through the effect, overlays, present.
void DrawLiveView(Orvel_Device* camera);
// Saves the camera's next frame, converted through the effect, as the next numbered picture.
void TakePicture(Orvel_Device* camera);
