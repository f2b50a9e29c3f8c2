#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "whole_number.h"

namespace sim {

namespace {

// The setting's value; null when it is unset or empty.
const char* Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Reports each value that cannot be understood once, however often it is read.
void ReportBadSetting(const char* name, const char* value, const char* expected)
{
    static std::mutex lock;
    static auto* reported = new std::set<std::string>;  // never destroyed: devices open until exit
    std::lock_guard guard(lock);
    if (reported->insert(std::string(name) + "=" + value).second)
        std::fprintf(stderr, "orvel-sim: %s=%s is not %s; using the default\n", name, value, expected);
}

}  // namespace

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
    const char* script = Setting("ORVEL_SIM_JOYSTICK");
    return script != nullptr ? script : "";
}

BatteryConfig ReadBatteryConfig()
{
    BatteryConfig config;
    const char* battery = Setting("ORVEL_SIM_BATTERY");
    if (battery == nullptr)
        return config;
    if (std::strcmp(battery, "none") == 0)
        config.present = false;
    else if (const auto reading = ParseWholeNumber(battery, UINT16_MAX))
        config.reading = static_cast<std::uint16_t>(*reading);
    else
        ReportBadSetting("ORVEL_SIM_BATTERY", battery, "a reading from 0 to 65535 or none");
    return config;
}

CardConfig ReadCardConfig()
{
    CardConfig config;
    const char* card = Setting("ORVEL_SIM_CARD");
    if (card == nullptr)
        return config;
    if (std::strcmp(card, "none") == 0) {
        config.present = false;
        return config;
    }
    const std::string_view text = card;
    const auto times = text.find('x');
    const auto blocks = ParseWholeNumber(text.substr(0, times), UINT64_MAX);
    const auto size = times == std::string_view::npos ? std::nullopt : ParseWholeNumber(text.substr(times + 1), INT32_MAX);
    if (blocks && size && *size > 0) {
        config.freeBlocks = *blocks;
        config.blockSize = *size;
    } else {
        ReportBadSetting("ORVEL_SIM_CARD", card, "BLOCKSxSIZE (such as 262144x4096) or none");
    }
    return config;
}

bool LedStartsHigh()
{
    const char* led = Setting("ORVEL_SIM_LED");
    if (led == nullptr || std::strcmp(led, "high") == 0)
        return true;
    if (std::strcmp(led, "low") == 0)
        return false;
    ReportBadSetting("ORVEL_SIM_LED", led, "low or high");
    return true;
}

}  // namespace sim
