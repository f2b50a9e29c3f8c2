#include "config.h"

#include <cstdlib>
#include <cstring>

namespace sim {

CameraConfig ReadCameraConfig()
{
    CameraConfig config;
    const char* camera = std::getenv("ORVEL_SIM_CAMERA");
    if (camera == nullptr || *camera == '\0' || std::strcmp(camera, "scene") == 0) {
        config.source = CameraConfig::Source::Scene;
    } else if (std::strcmp(camera, "none") == 0) {
        config.source = CameraConfig::Source::None;
    } else {
        config.source = CameraConfig::Source::File;
        config.file = camera;
    }
    if (const char* fps = std::getenv("ORVEL_SIM_FPS"); fps != nullptr && *fps != '\0') {
        const double value = std::strtod(fps, nullptr);
        config.framesPerSecond = value > 0 ? value : 0;
    }
    return config;
}

std::string JoystickScriptPath()
{
    const char* script = std::getenv("ORVEL_SIM_JOYSTICK");
    return script != nullptr ? script : "";
}

}  // namespace sim
