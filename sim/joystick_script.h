// The script that drives the virtual joystick (ORVEL_SIM_JOYSTICK): one event
// a line, "WHEN ACTION", where WHEN is "frame N", "at MS" or "after MS" and
// ACTION is "press B", "down B" or "up B"; "#" starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScriptLine {
    enum class When {
        Frame,  // once the camera has served `amount` frames in this process
        At,     // `amount` ms after the simulator started
        After,  // `amount` ms after the previous line's event was read
    };
    enum class Action { Press, Down, Up };

    When when;
    std::int64_t amount;
    Action action;
    int button;
};

constexpr int kJoystickButtons = 19;

// The script's events in order. Each malformed line is reported on standard
// error with `name` and its line number, and left out.
std::vector<ScriptLine> ParseJoystickScript(std::string_view text, const std::string& name);

}  // namespace sim
