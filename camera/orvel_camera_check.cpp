// orvel-camera-check [DEVICE [FRAMES]]: opens a camera the way both programs
// do, prints its format and reads frames, showing each frame's size and the
// brightness step that followed it.
#include <cstdio>
#include <cstdlib>

#include "orvel.h"

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "/dev/video0";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 30;

    Orvel_Device* camera = Orvel_Open(path, 320, 240, 24, VIDEO_PALETTE_RGB24);
    if (camera == nullptr) {
        std::printf("camera check: no camera at %s\n", path);
        return 1;
    }
    Orvel_PrintInfo(camera);
    int good = 0;
    for (int i = 0; i < frames; ++i) {
        const int bytes = Orvel_ReadFrame(camera);
        const int step = Orvel_AdjustBrightness(camera);
        std::printf("frame %d: %d bytes, brightness step %d, brightness now %u\n", i, bytes, step,
                    camera->picture.brightness);
        if (bytes == static_cast<int>(Orvel_FrameSize(camera)))
            ++good;
    }
    Orvel_Close(camera);
    std::printf("camera check: %d of %d frames complete\n", good, frames);
    return good == frames ? 0 : 1;
}
