// The virtual joystick: the handheld's 19 buttons, pressed and released by a
// script (ORVEL_SIM_JOYSTICK), served as a device of the system's original
// joystick interface. Non-blocking reads find nothing until the script's next
// event is due, as with a joystick nobody touches.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <span>

#include "bounded_file.h"
#include "config.h"
#include "device.h"
#include "joystick_abi.h"
#include "joystick_script.h"
#include "log.h"
#include "served_frames.h"

namespace sim {

namespace {

constexpr char kName[] = "Orvel virtual joystick";
constexpr std::uint32_t kDriverVersion = 0x020100;
// Far more than any script a person writes.
constexpr std::size_t kLargestScript = 1 << 20;

// The script's progress belongs to the process, not to one open: SDL opens the
// device once to look at it and again to use it, and a program may close and
// reopen it; the script goes on where it was. A different script starts afresh.
class ScriptPlayer {
public:
    void Load(const std::string& path)
    {
        std::lock_guard guard(lock_);
        if (path == path_)
            return;
        std::vector<std::uint8_t> text;
        ReadBoundedFile(path, kLargestScript, "joystick script", text);
        path_ = path;
        lines_ = ParseJoystickScript(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), path);
        next_ = 0;
        lastDelivery_ = ElapsedMilliseconds();
        pendingRelease_ = -1;
    }

    // Fills `events` with what is due now, in the script's order; returns how many.
    std::size_t TakeDue(std::span<js::js_event> events)
    {
        std::lock_guard guard(lock_);
        const std::int64_t now = ElapsedMilliseconds();
        std::size_t count = 0;
        const auto put = [&](int button, bool pressed) {
            events[count++] = {static_cast<std::uint32_t>(now), static_cast<std::int16_t>(pressed ? 1 : 0),
                               js::JS_EVENT_BUTTON, static_cast<std::uint8_t>(button)};
        };
        while (count < events.size()) {
            if (pendingRelease_ >= 0) {
                put(pendingRelease_, false);
                pendingRelease_ = -1;
                continue;
            }
            if (next_ == lines_.size() || !Due(lines_[next_], now))
                break;
            const ScriptLine& line = lines_[next_++];
            lastDelivery_ = now;
            switch (line.action) {
            case ScriptLine::Action::Press:
                Log("js0", "press %d", line.button);
                put(line.button, true);
                pendingRelease_ = line.button;
                break;
            case ScriptLine::Action::Down:
                Log("js0", "down %d", line.button);
                put(line.button, true);
                break;
            case ScriptLine::Action::Up:
                Log("js0", "up %d", line.button);
                put(line.button, false);
                break;
            }
        }
        return count;
    }

private:
    bool Due(const ScriptLine& line, std::int64_t now) const
    {
        switch (line.when) {
        case ScriptLine::When::Frame: return servedFrames.load() >= static_cast<std::uint64_t>(line.amount);
        case ScriptLine::When::At: return now >= line.amount;
        case ScriptLine::When::After: return now >= lastDelivery_ + line.amount;
        }
        return false;
    }

    std::mutex lock_;
    std::string path_;
    std::vector<ScriptLine> lines_;
    std::size_t next_ = 0;
    std::int64_t lastDelivery_ = 0;  // when the previous line was read (the script's load before the first)
    int pendingRelease_ = -1;        // the button of a press whose release is still to be read
};

ScriptPlayer& Player()
{
    static ScriptPlayer* player = new ScriptPlayer;  // never destroyed, like the device table
    return *player;
}

class Joystick final : public OpenDevice {
public:
    ssize_t Read(void* buffer, std::size_t count, bool nonblocking) override
    {
        if (count < sizeof(js::js_event))
            return -EINVAL;
        std::array<js::js_event, 64> events;
        const std::size_t room = std::min(events.size(), count / sizeof(js::js_event));
        for (;;) {
            const std::size_t taken = Player().TakeDue(std::span(events.data(), room));
            if (taken > 0) {
                std::memcpy(buffer, events.data(), taken * sizeof(js::js_event));
                return static_cast<ssize_t>(taken * sizeof(js::js_event));
            }
            if (nonblocking)
                return -EAGAIN;
            // Lines may wait for camera frames, which no timer announces: look again shortly.
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }

    int Ioctl(unsigned long request, void* argument) override
    {
        const auto code = static_cast<std::uint32_t>(request & 0xFFFFFFFFu);
        switch (code) {
        case js::JSIOCGVERSION:
            std::memcpy(argument, &kDriverVersion, sizeof kDriverVersion);
            return 0;
        case js::JSIOCGAXES:
            *static_cast<std::uint8_t*>(argument) = 0;  // the stick's directions are buttons 0-7
            return 0;
        case js::JSIOCGBUTTONS:
            *static_cast<std::uint8_t*>(argument) = kJoystickButtons;
            return 0;
        default:
            break;
        }
        if (js::RequestWithoutSize(code) == js::RequestWithoutSize(js::JSIOCGNAME(0))) {
            // The name, cut to the buffer; the result is the length copied.
            const std::size_t length = std::min<std::size_t>(js::RequestSize(code), sizeof kName);
            std::memcpy(argument, kName, length);
            return static_cast<int>(length);
        }
        Log("js0", "ioctl 0x%08x unknown", code);
        return -EINVAL;
    }
};

// SDL takes the devices named in SDL_JOYSTICK_DEVICE first: with a script,
// the virtual joystick is the program's joystick 0 before its main runs.
__attribute__((constructor)) void MakeTheJoystickSdlsFirst()
{
    if (!JoystickScriptPath().empty())
        setenv("SDL_JOYSTICK_DEVICE", kJoystickPath, 0);
}

}  // namespace

NodeState JoystickState()
{
    return JoystickScriptPath().empty() ? NodeState::System : NodeState::Virtual;
}

std::unique_ptr<OpenDevice> OpenJoystick(int /*flags*/, int& /*error*/)
{
    const std::string path = JoystickScriptPath();
    Player().Load(path);
    Log("js0", "open %s", path.c_str());
    return std::make_unique<Joystick>();
}

}  // namespace sim
