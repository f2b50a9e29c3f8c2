/*
 * Serves the virtual camera's V4L2 control requests from a fixed table holding a user-class
 * heading and a brightness integer. Every request first resolves its id through Find, which also
 * steps through the table for enumeration when a next flag is set. The one value kept is
 * brightness_, which Set and Extended in set mode change, and which Get, Extended and Describe
 * report. Get, Set and extended lists refuse the heading with EACCES, because it has no value.
 */
#include "v4l2_controls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "log.h"

namespace sim {

namespace {

namespace v = v4l2;

// One table entry; byDefault is the value reported as the control's default.
struct Control {
    std::uint32_t id;
    std::uint32_t type;
    const char* name;
    std::int32_t minimum, maximum, step, byDefault;
    std::uint32_t flags;
};

// In the order of their ids, as enumeration returns them.
constexpr Control kControls[] = {
    {v::kControlUserClass, v::kControlTypeClass, "User Controls", 0, 0, 0, 0,
     v::kControlFlagReadOnly | v::kControlFlagWriteOnly},
    {v::kControlBrightness, v::kControlTypeInteger, "Brightness", 0, 65535, 1, 32768, 0},
};

constexpr std::uint32_t kNextFlags = v::kControlNext | v::kControlNextCompound;

// The control a query names: the id itself, or with a "next" flag the first
// one after it (none of them is compound).
const Control* Find(std::uint32_t asked)
{
    const std::uint32_t id = asked & ~kNextFlags;
    if ((asked & kNextFlags) == 0) {
        for (const Control& control : kControls) {
            if (control.id == id)
                return &control;
        }
        return nullptr;
    }
    // Only the plain next flag enumerates; the compound flag alone finds nothing, as no control is
    // compound. Starting from id 0, enumeration gives the heading 0x00980001, then brightness
    // 0x00980900, then nullptr, which ends the walk.
    if ((asked & v::kControlNext) == 0)
        return nullptr;
    for (const Control& control : kControls) {
        if (control.id > id)
            return &control;
    }
    return nullptr;
}

template <std::size_t N>
void CopyName(std::uint8_t (&field)[N], const char* text)
{
    // Copies at most N-1 bytes, so the last byte keeps the zero that the caller's cleared record
    // put there.
    std::strncpy(reinterpret_cast<char*>(field), text, N - 1);
}

bool IsClass(const Control& control)
{
    return control.type == v::kControlTypeClass;
}

}  // namespace

int V4l2Controls::Query(v::queryctrl& query) const
{
    const Control* control = Find(query.id);
    if (control == nullptr)
        return -EINVAL;
    // Clearing the whole record zeroes the reserved fields and the name's end before the entry's
    // values go in.
    query = {};
    query.id = control->id;
    query.type = control->type;
    CopyName(query.name, control->name);
    query.minimum = control->minimum;
    query.maximum = control->maximum;
    query.step = control->step;
    query.default_value = control->byDefault;
    query.flags = control->flags;
    return 0;
}

int V4l2Controls::QueryExtended(v::query_ext_ctrl& query) const
{
    const Control* control = Find(query.id);
    if (control == nullptr)
        return -EINVAL;
    query = {};
    query.id = control->id;
    query.type = control->type;
    CopyName(query.name, control->name);
    query.minimum = control->minimum;
    query.maximum = control->maximum;
    query.step = static_cast<std::uint64_t>(control->step);
    query.default_value = control->byDefault;
    query.flags = control->flags;
    // The heading carries no payload, so its element size is 0; brightness is one 32-bit element.
    query.elem_size = IsClass(*control) ? 0 : sizeof(std::int32_t);
    query.elems = 1;
    return 0;
}

int V4l2Controls::Get(v::control& control) const
{
    const Control* found = Find(control.id);
    // An id with a next flag names no single control, so get and set refuse it even though Find
    // resolves one.
    if (found == nullptr || (control.id & kNextFlags) != 0)
        return -EINVAL;
    if (IsClass(*found))
        return -EACCES;  // the heading has no value
    // Brightness is the only control with a value, so any other control found reads brightness_.
    control.value = brightness_;
    return 0;
}

int V4l2Controls::Set(v::control& control)
{
    const Control* found = Find(control.id);
    if (found == nullptr || (control.id & kNextFlags) != 0)
        return -EINVAL;
    if (IsClass(*found))
        return -EACCES;
    // Unlike Extended, which clamps, a plain set outside the range fails with ERANGE and keeps the
    // old value.
    if (control.value < found->minimum || control.value > found->maximum) {
        Log(name_, "VIDIOC_S_CTRL brightness=%d refused", control.value);
        return -ERANGE;
    }
    brightness_ = control.value;
    Log(name_, "VIDIOC_S_CTRL brightness=%d", brightness_);
    return 0;
}

// A list is checked whole before any value is read or set. A list that does
// not pass names no control for getting and setting (error_idx is the
// count); trying names the control at fault.
int V4l2Controls::Extended(v::ext_controls& list, Access access)
{
    const std::uint32_t which = list.which;
    // Any which other than the three special values is a control class, and only the user class is
    // served; request-based lists are refused.
    const bool byClass = which != v::kWhichCurrent && which != v::kWhichDefault && which != v::kWhichRequest;
    if ((byClass && which != v::kControlClassUser) || which == v::kWhichRequest) {
        list.error_idx = list.count;
        return -EINVAL;
    }
    if (which == v::kWhichDefault && access != Access::Get) {
        list.error_idx = list.count;
        return -EINVAL;
    }
    // An empty list succeeds without reading the controls pointer.
    if (list.count == 0)
        return 0;
    if (list.count > 1024) {
        list.error_idx = list.count;
        return -EINVAL;
    }
    if (list.controls == nullptr) {
        list.error_idx = list.count;
        return -EFAULT;
    }
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const v::ext_control& entry = list.controls[i];
        const Control* found = (entry.id & kNextFlags) != 0 ? nullptr : Find(entry.id);
        // A control's class is its id with the low 16 bits and top nibble cleared: brightness
        // 0x00980900 is in class 0x00980000.
        const bool inClass = !byClass || (entry.id & 0x0FFF0000) == which;
        if (found == nullptr || !inClass || IsClass(*found)) {
            list.error_idx = access == Access::Try ? i : list.count;
            return found != nullptr && IsClass(*found) ? -EACCES : -EINVAL;
        }
    }
    for (std::uint32_t i = 0; i < list.count; ++i) {
        v::ext_control& entry = list.controls[i];
        // Find cannot return null here, because the first pass has checked every entry.
        const Control& control = *Find(entry.id);
        if (access == Access::Get) {
            entry.value = which == v::kWhichDefault ? control.byDefault : brightness_;
            continue;
        }
        // As a driver does, a value out of range is brought within it.
        entry.value = std::clamp(entry.value, control.minimum, control.maximum);
        // Try writes the clamped value back to the caller's list but leaves brightness_ alone; Set
        // with 70000 stores and writes back 65535.
        if (access == Access::Set) {
            brightness_ = entry.value;
            Log(name_, "VIDIOC_S_EXT_CTRLS brightness=%d", brightness_);
        }
    }
    return 0;
}

bool V4l2Controls::Describe(std::uint32_t id, v::event_ctrl& event) const
{
    // Fills a control-change record with the control's current value and limits, with 0 as the
    // heading's value; false for an unknown id or one carrying a next flag.
    const Control* found = (id & kNextFlags) != 0 ? nullptr : Find(id);
    if (found == nullptr)
        return false;
    event = {};
    event.changes = v::kEventChangedValue;
    event.type = found->type;
    event.value = IsClass(*found) ? 0 : brightness_;
    event.flags = found->flags;
    event.minimum = found->minimum;
    event.maximum = found->maximum;
    event.step = found->step;
    event.default_value = found->byDefault;
    return true;
}

bool V4l2Controls::IsHeading(std::uint32_t id)
{
    const Control* found = (id & kNextFlags) != 0 ? nullptr : Find(id);
    return found != nullptr && IsClass(*found);
}

}  // namespace sim
