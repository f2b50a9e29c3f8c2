/*
 * Reads the simulator's ORVEL_SIM_* environment settings into config records, afresh on each call.
 * Each reader starts from the record's defaults and overwrites only what a well-formed setting
 * gives; a malformed value goes to ReportOnce with what was expected, and the default stays.
 * ReportOnce remembers every message it has printed, so a setting read at every open warns only
 * once.
 */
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
    // Unset and empty are treated alike, so readers test just for null.
    return value != nullptr && *value != '\0' ? value : nullptr;
}

void ReportBadSetting(const char* name, const char* value, const char* expected)
{
    // The message text is the key ReportOnce dedupes on, so the same bad value warns once.
    ReportOnce("orvel-sim: " + std::string(name) + "=" + value + " is not " + expected + "; using the default");
}

CameraFaults ReadCameraFaults(const char* setting)
{
    // Comma-separated words, each setting one flag: "busy,short-read" sets two. A trailing comma
    // ends the list, but an empty word anywhere else is unknown.
    CameraFaults faults;
    std::string_view rest = setting;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (word == "short-read") {
            faults.shortReads = true;
        } else if (word == "read-error") {
            faults.readErrors = true;
        } else if (word == "refuse-settings") {
            faults.refuseSettings = true;
        } else if (word == "zero-window") {
            faults.zeroWindow = true;
        } else if (word == "busy") {
            faults.busy = true;
        } else {
            ReportBadSetting("ORVEL_SIM_CAMERA_FAULTS", setting,
                             "a list of short-read, read-error, refuse-settings, zero-window and busy");
            // One unknown word discards the whole list, not just that word.
            return {};
        }
    }
    return faults;
}

}  // namespace

void ReportOnce(const std::string& message)
{
    // The lock serialises reports coming from several threads.
    static std::mutex lock;
    static auto* reported = new std::set<std::string>;  // never destroyed: devices open until exit
    std::lock_guard guard(lock);
    // insert's second is true only for a message not seen before.
    if (reported->insert(message).second)
        std::fprintf(stderr, "%s\n", message.c_str());
}

CameraConfig ReadCameraConfig()
{
    CameraConfig config;
    // Read with getenv rather than Setting, so empty counts as scene like unset; any value other
    // than scene or none is taken as a file path.
    const char* camera = std::getenv("ORVEL_SIM_CAMERA");
    if (camera == nullptr || *camera == '\0' || std::strcmp(camera, "scene") == 0) {
        config.source = CameraConfig::Source::Scene;
    } else if (std::strcmp(camera, "none") == 0) {
        config.source = CameraConfig::Source::None;
    } else {
        config.source = CameraConfig::Source::File;
        config.file = camera;
    }
    if (const char* fps = Setting("ORVEL_SIM_FPS")) {
        char* end = nullptr;
        // The whole value must parse, so end must reach the terminator and "30fps" is rejected; a
        // NaN fails both comparisons and is rejected too.
        const double value = std::strtod(fps, &end);
        // Up to a frame a microsecond; beyond that the rate means nothing.
        if (*end == '\0' && value >= 0 && value <= 1e6)
            config.framesPerSecond = value;
        else
            ReportBadSetting("ORVEL_SIM_FPS", fps, "a number of frames per second from 0 to 1000000");
    }
    if (const char* faults = Setting("ORVEL_SIM_CAMERA_FAULTS"))
        config.faults = ReadCameraFaults(faults);
    if (const char* webcam = Setting("ORVEL_SIM_WEBCAM"))
        config.webcam = webcam;
    if (const char* unplug = Setting("ORVEL_SIM_UNPLUG_AFTER")) {
        // 0 is accepted and leaves unplugging off, since Unplugged checks for nonzero.
        if (const auto frames = ParseWholeNumber(unplug, UINT64_MAX))
            config.unplugAfter = *frames;
        else
            ReportBadSetting("ORVEL_SIM_UNPLUG_AFTER", unplug, "a number of frames");
    }
    return config;
}

std::string StandInPath()
{
    const char* path = Setting("ORVEL_SIM_STAND_IN");
    // Empty string when unset.
    return path != nullptr ? path : "";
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
    // "none" removes the battery; otherwise a whole number up to 65535 replaces the reading.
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
    // "262144x4096" splits into 262144 blocks of 4096 bytes; without an x the size is missing and
    // the value is rejected.
    const auto times = text.find('x');
    const auto blocks = ParseWholeNumber(text.substr(0, times), UINT64_MAX);
    const auto size = times == std::string_view::npos ? std::nullopt : ParseWholeNumber(text.substr(times + 1), INT32_MAX);
    // The block size must be positive, while zero blocks is accepted.
    if (blocks && size && *size > 0) {
        config.freeBlocks = *blocks;
        config.blockSize = *size;
    } else {
        ReportBadSetting("ORVEL_SIM_CARD", card, "BLOCKSxSIZE (such as 262144x4096) or none");
    }
    return config;
}

bool FsyncFails()
{
    const char* fsync = Setting("ORVEL_SIM_FSYNC");
    // Unset or ok means fsync succeeds.
    if (fsync == nullptr || std::strcmp(fsync, "ok") == 0)
        return false;
    if (std::strcmp(fsync, "fail") == 0)
        return true;
    ReportBadSetting("ORVEL_SIM_FSYNC", fsync, "ok or fail");
    return false;
}

RenameFault ReadRenameFault()
{
    const char* rename = Setting("ORVEL_SIM_RENAME");
    // Unset or ok means no rename fault; an unrecognised value is reported and also gives none.
    if (rename == nullptr || std::strcmp(rename, "ok") == 0)
        return RenameFault::None;
    if (std::strcmp(rename, "no-noreplace") == 0)
        return RenameFault::NoNoReplace;
    if (std::strcmp(rename, "no-renameat2") == 0)
        return RenameFault::NoRenameat2;
    if (std::strcmp(rename, "fail") == 0)
        return RenameFault::Fail;
    ReportBadSetting("ORVEL_SIM_RENAME", rename, "ok, no-noreplace, no-renameat2 or fail");
    return RenameFault::None;
}

bool LedStartsHigh()
{
    const char* led = Setting("ORVEL_SIM_LED");
    // Unset means the LED starts high.
    if (led == nullptr || std::strcmp(led, "high") == 0)
        return true;
    if (std::strcmp(led, "low") == 0)
        return false;
    ReportBadSetting("ORVEL_SIM_LED", led, "low or high");
    return true;
}

}  // namespace sim
