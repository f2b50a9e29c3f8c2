// The V4L2 camera's control events, kept for one open: a subscription may ask
// for a control's present state at once; after that the open hears of its own
// changes when it allows feedback.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "v4l2_abi.h"
#include "v4l2_controls.h"

namespace sim {

class V4l2Events {
public:
    explicit V4l2Events(const V4l2Controls& controls) : controls_(controls) {}

    // The requests, answered as a driver does; results are 0 or -errno.
    int Subscribe(const v4l2::event_subscription& subscription);
    int Unsubscribe(const v4l2::event_subscription& subscription);
    int Dequeue(v4l2::event& event);

    bool Pending() const { return !queue_.empty(); }
    // This open has set the controls.
    void ControlsChanged();

private:
    void Queue(std::uint32_t id, const v4l2::event_ctrl& control);

    struct Subscription {
        std::uint32_t id;
        std::uint32_t flags;
    };
    const V4l2Controls& controls_;
    std::vector<Subscription> subscriptions_;
    std::deque<v4l2::event> queue_;
    std::uint32_t sequence_ = 0;
};

}  // namespace sim
