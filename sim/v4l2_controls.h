// The V4L2 camera's controls as a kernel's control framework presents them:
// the user class's heading control and one control, the brightness, on the
// V4L1 scale (0-65535, mid-scale the scene as rendered), so that a V4L1
// picture's brightness reaches it unchanged.
#pragma once

#include <cstdint>

#include "v4l2_abi.h"

namespace sim {

class V4l2Controls {
public:
    explicit V4l2Controls(const char* name) : name_(name) {}

    std::int32_t Brightness() const { return brightness_; }

    // The requests, answered as a driver does; results are 0 or -errno.
    int Query(v4l2::queryctrl& query) const;
    int QueryExtended(v4l2::query_ext_ctrl& query) const;
    int Get(v4l2::control& control) const;
    int Set(v4l2::control& control);
    enum class Access { Get, Try, Set };
    int Extended(v4l2::ext_controls& controls, Access access);
    // The control event of control `id` as it is now; false when there is no such control.
    bool Describe(std::uint32_t id, v4l2::event_ctrl& event) const;
    // True when `id` names a class heading, which has no value to report.
    static bool IsHeading(std::uint32_t id);

private:
    const char* name_;  // in the log
    std::int32_t brightness_ = 32768;
};

}  // namespace sim
