// The simulator's settings, read from the environment each time a device is
// opened, so that a test can change them between opens. A value that cannot
// be understood is reported once on standard error and the default is used.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Ways the camera can misbehave, for trying its clients.
struct CameraFaults {
    bool shortReads = false;      // every read serves half of what it could
    bool readErrors = false;      // every read fails with EIO
    bool refuseSettings = false;  // VIDIOCSWIN and VIDIOCSPICT always fail with EINVAL
    bool zeroWindow = false;      // the window reads back as 0x0 and frames have no bytes
    bool busy = false;            // V4L2: setting the format and reading fail with EBUSY, as when another program streams
};

struct CameraConfig {
    enum class Source { Scene, None, File };
    CameraFaults faults;
    Source source = Source::Scene;
    std::string file;          // raw frames, for Source::File
    double framesPerSecond = 25;  // 0: a frame is ready whenever it is asked for
    std::string webcam;        // the V4L2 webcam whose frames the V4L1 camera serves; empty: none
    std::uint64_t unplugAfter = 0;  // frames the V4L2 camera serves before it is unplugged; 0: never
};

// ORVEL_SIM_CAMERA: "scene" (default), "none" (unplugged) or a raw frame file.
// ORVEL_SIM_FPS: frames per second (default 25; 0 for no waiting).
// ORVEL_SIM_CAMERA_FAULTS: a comma-separated list of "short-read",
// "read-error", "refuse-settings", "zero-window" and "busy" (default none).
CameraConfig ReadCameraConfig();

// ORVEL_SIM_WEBCAM: a V4L2 device whose frames the V4L1 camera serves, through libv4l2.
// ORVEL_SIM_UNPLUG_AFTER: frames the V4L2 camera serves before it is unplugged (default 0: never).
// ORVEL_SIM_STAND_IN (StandInPath): a further path at which the V4L2 camera is
// served, with a webcam's format (YUYV), to stand in for a webcam.
std::string StandInPath();

// ORVEL_SIM_JOYSTICK: the script that drives the joystick; empty when there is no joystick.
std::string JoystickScriptPath();

struct BatteryConfig {
    bool present = true;
    std::uint16_t reading = 950;  // a full battery
};

// ORVEL_SIM_BATTERY: the reading, 0..65535, or "none" (no battery device).
BatteryConfig ReadBatteryConfig();

struct CardConfig {
    bool present = true;
    std::uint64_t freeBlocks = 262144;
    std::uint64_t blockSize = 4096;
};

// ORVEL_SIM_CARD: "BLOCKSxSIZE", free blocks of SIZE bytes, or "none" (no card mounted).
CardConfig ReadCardConfig();

// ORVEL_SIM_FSYNC: "fail" makes every flush of a file (fsync, fdatasync) fail
// with EIO, as a failing card does; "ok" (default) leaves them to the system.
bool FsyncFails();

// How the card's file system takes a rename (ORVEL_SIM_RENAME).
enum class RenameFault {
    None,           // "ok" (default): the system's
    NoNoReplace,    // "no-noreplace": renameat2's no-replace flag fails with EINVAL, as on a
                    // file system that cannot promise it
    NoRenameat2,    // "no-renameat2": renameat2 fails with ENOSYS, as on a kernel without it
                    // (the handheld's 2.4)
    Fail,           // "fail": every rename fails with EIO, as on a card that fails when its
                    // folder is written
};
RenameFault ReadRenameFault();

// Prints `message` on standard error, once however often it comes.
void ReportOnce(const std::string& message);

// ORVEL_SIM_LED: "low" starts the LED line low; "high" (default) starts it high.
bool LedStartsHigh();

}  // namespace sim
