/*
 * Keeps one open's control-event subscriptions and the queue of events they produce. Subscribe
 * accepts only control events for controls that `controls_` can describe, and may queue the
 * current state at once. ControlsChanged queues fresh state for each subscription that allows
 * feedback. Dequeue hands events out oldest first.
 */
#include "v4l2_events.h"

#include <cerrno>
#include <ctime>

namespace sim {

namespace v = v4l2;

int V4l2Events::Subscribe(const v::event_subscription& subscription)
{
    v::event_ctrl initial{};
    // Describe both proves the control exists and fills the state used for the initial event.
    if (subscription.type != v::kEventControl || !controls_.Describe(subscription.id, initial))
        return -EINVAL;
    subscriptions_.push_back({subscription.id, subscription.flags});
    // A class heading has no value, so no state to send.
    if ((subscription.flags & v::kEventSendInitial) != 0 && !V4l2Controls::IsHeading(subscription.id))
        Queue(subscription.id, initial);
    return 0;
}

int V4l2Events::Unsubscribe(const v::event_subscription& subscription)
{
    // With kEventAll, every subscription and every queued event matches, whatever the id.
    const auto matches = [&](std::uint32_t id) {
        return subscription.type == v::kEventAll || (subscription.type == v::kEventControl && id == subscription.id);
    };
    std::erase_if(subscriptions_, [&](const Subscription& s) { return matches(s.id); });
    std::erase_if(queue_, [&](const v::event& e) { return matches(e.id); });
    return 0;
}

int V4l2Events::Dequeue(v::event& event)
{
    if (queue_.empty())
        return -ENOENT;
    event = queue_.front();
    queue_.pop_front();
    // The count of events still waiting: with three queued, the first dequeued reports 2.
    event.pending = static_cast<std::uint32_t>(queue_.size());
    return 0;
}

void V4l2Events::ControlsChanged()
{
    for (const Subscription& subscription : subscriptions_) {
        v::event_ctrl now{};
        // A second subscription to the same id is stored too, so it queues a second event here.
        if ((subscription.flags & v::kEventAllowFeedback) != 0 && !V4l2Controls::IsHeading(subscription.id) &&
            controls_.Describe(subscription.id, now))
            Queue(subscription.id, now);
    }
}

void V4l2Events::Queue(std::uint32_t id, const v::event_ctrl& control)
{
    v::event event{};
    event.type = v::kEventControl;
    event.u.ctrl = control;
    // Starts at 0 and rises by one per queued event, across all controls.
    event.sequence = sequence_++;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    event.timestamp = {now.tv_sec, now.tv_nsec};
    event.id = id;
    queue_.push_back(event);
}

}  // namespace sim
