// A device node the virtual handheld serves in place of the real system's.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <memory>

namespace sim {

// One open descriptor of a virtual device. Results follow the system call
// convention with the error folded in: a negative value is -errno.
class OpenDevice {
public:
    virtual ~OpenDevice() = default;
    virtual ssize_t Read(void* buffer, std::size_t count, bool nonblocking) = 0;
    virtual int Ioctl(unsigned long request, void* argument) = 0;
    // Maps the device's memory; MAP_FAILED with `error` set when it refuses.
    // A device without memory refuses as the system does for one.
    virtual void* Map(void* /*address*/, std::size_t /*length*/, int /*protection*/, int /*flags*/, off64_t /*offset*/,
                      int& error)
    {
        error = ENODEV;
        return MAP_FAILED;
    }
    // True when an event waits to be taken (select's exceptional condition, poll's POLLPRI).
    virtual bool EventPending() { return false; }
    dev_t number = 0;  // the node's device number, which fstat reports
};

// Who answers for a device path in the present configuration.
enum class NodeState {
    Virtual,  // the simulator serves it
    Absent,   // the device is not there: opening or stat-ing it fails with ENOENT
    System,   // not configured: the path goes to the real system
};

// The system's encoding of a device number (what makedev computes, usable in constants).
constexpr dev_t DeviceNumber(unsigned major, unsigned minor)
{
    return (dev_t{major & 0xFFFu} << 8) | (dev_t{major & ~0xFFFu} << 32) | (minor & 0xFFu) | (dev_t{minor & ~0xFFu} << 12);
}

struct DeviceNode {
    const char* path;
    dev_t number;
    NodeState (*state)();
    std::unique_ptr<OpenDevice> (*open)(int flags, int& error);
};

// The node at `path`, or null when the simulator never serves that path.
const DeviceNode* FindDeviceNode(const char* path);

// Opens the virtual device behind `path`, or returns null with `error` set
// (an errno value) when the device refuses; returns null with error 0 when no
// virtual device lives at `path`.
std::unique_ptr<OpenDevice> OpenVirtualDevice(const char* path, int flags, int& error);

// True while this thread opens a real webcam: "/dev/video0" is then the
// system's, not the simulator's.
extern thread_local bool reachingTheSystemsVideo0;

// Where the joystick appears when a script drives it.
inline constexpr char kJoystickPath[] = "/dev/input/js0";

// The devices themselves.
NodeState CameraState();
std::unique_ptr<OpenDevice> OpenCamera(int flags, int& error);
// The camera as ORVEL_SIM_CAMERA_API asks: OpenCamera's V4L1 device, or a V4L2 one.
std::unique_ptr<OpenDevice> OpenCameraAsConfigured(int flags, int& error);
// The V4L2 camera standing in for a webcam at ORVEL_SIM_STAND_IN.
NodeState StandInState();
std::unique_ptr<OpenDevice> OpenStandIn(int flags, int& error);
NodeState JoystickState();
std::unique_ptr<OpenDevice> OpenJoystick(int flags, int& error);
NodeState BatteryState();
std::unique_ptr<OpenDevice> OpenBattery(int flags, int& error);
std::unique_ptr<OpenDevice> OpenRegisterWindow(int flags, int& error);

}  // namespace sim
