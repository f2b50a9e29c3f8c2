// Which paths the virtual handheld serves.
#include <cstring>

#include "config.h"
#include "device.h"

namespace sim {

namespace {

NodeState AlwaysVirtual()
{
    return NodeState::Virtual;
}

constexpr DeviceNode kNodes[] = {
    {"/dev/video0", DeviceNumber(81, 0), CameraState, OpenCameraAsConfigured},
    {kJoystickPath, DeviceNumber(13, 0), JoystickState, OpenJoystick},
    // The handheld's own devices take numbers of the range for local use. The
    // register window is not the system's memory device (1:1), whose mapping
    // at the handheld's address would be this machine's memory.
    {"/dev/batt", DeviceNumber(240, 0), BatteryState, OpenBattery},
    {"/dev/mem", DeviceNumber(240, 1), AlwaysVirtual, OpenRegisterWindow},
};

// Its path is the setting's; a node of the system's number range for webcams.
constexpr DeviceNode kStandIn = {"", DeviceNumber(81, 1), StandInState, OpenStandIn};

}  // namespace

thread_local bool reachingTheSystemsVideo0 = false;

NodeState CameraState()
{
    const CameraConfig config = ReadCameraConfig();
    return config.source == CameraConfig::Source::None && config.webcam.empty() ? NodeState::Absent
                                                                                : NodeState::Virtual;
}

NodeState StandInState()
{
    return ReadCameraConfig().source == CameraConfig::Source::None ? NodeState::Absent : NodeState::Virtual;
}

const DeviceNode* FindDeviceNode(const char* path)
{
    if (path == nullptr)
        return nullptr;
    for (const DeviceNode& node : kNodes) {
        if (std::strcmp(path, node.path) == 0)
            return reachingTheSystemsVideo0 && &node == &kNodes[0] ? nullptr : &node;
    }
    if (path[0] == '/' && StandInPath() == path)
        return &kStandIn;
    return nullptr;
}

std::unique_ptr<OpenDevice> OpenVirtualDevice(const char* path, int flags, int& error)
{
    error = 0;
    const DeviceNode* node = FindDeviceNode(path);
    if (node == nullptr || node->state() == NodeState::System)
        return nullptr;
    std::unique_ptr<OpenDevice> device = node->open(flags, error);
    if (device != nullptr)
        device->number = node->number;
    return device;
}

}  // namespace sim
