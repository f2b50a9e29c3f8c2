// The simulator's settings, read from the environment each time a device is
// opened, so that a test can change them between opens.
#pragma once

#include <string>

namespace sim {

struct CameraConfig {
    enum class Source { Scene, None, File };
    Source source = Source::Scene;
    std::string file;          // raw frames, for Source::File
    double framesPerSecond = 25;  // 0: a frame is ready whenever it is asked for
};

// ORVEL_SIM_CAMERA: "scene" (default), "none" (unplugged) or a raw frame file.
// ORVEL_SIM_FPS: frames per second (default 25; 0 for no waiting).
CameraConfig ReadCameraConfig();

// ORVEL_SIM_JOYSTICK: the script that drives the joystick; empty when there is no joystick.
std::string JoystickScriptPath();

}  // namespace sim
