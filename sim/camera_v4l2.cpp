// The virtual webcam as a desktop kernel shows one: a Video4Linux 2 capture
// device that serves frames by blocking read (no streaming), chosen with
// ORVEL_SIM_CAMERA_API=v4l2. Its picture is the V4L1 camera's: the synthetic
// scene, exposed by the brightness control, or a file of raw frames served
// byte for byte.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <vector>

#include <fcntl.h>

#include "camera_file.h"
#include "config.h"
#include "device.h"
#include "frame_pacing.h"
#include "log.h"
#include "real.h"
#include "scene.h"
#include "served_frames.h"
#include "v4l2_abi.h"
#include "v4l2_controls.h"
#include "v4l2_events.h"

namespace sim {

namespace {

namespace v = v4l2;

// Size limits shared by TRY_FMT, S_FMT and ENUM_FRAMESIZES; a requested size is clamped into them.
constexpr std::uint32_t kMinWidth = 160, kMinHeight = 120;
constexpr std::uint32_t kMaxWidth = 640, kMaxHeight = 480;

// One offered pixel format: its fourcc code, the bytes each pixel takes in a frame, the step every
// width must be a multiple of, and the text ENUM_FMT reports.
struct PixelFormat {
    std::uint32_t code;
    std::uint32_t bytesPerPixel;
    std::uint32_t widthStep;  // YUYV's pixels come in pairs
    const char* description;
};

// What the camera offers at "/dev/video0".
constexpr PixelFormat kFormats[] = {
    {v::kPixelRgb24, 3, 1, "24-bit RGB 8-8-8"},
    {v::kPixelBgr24, 3, 1, "24-bit BGR 8-8-8"},
    {v::kPixelGrey, 1, 1, "8-bit Greyscale"},
    {v::kPixelYuyv, 2, 2, "YUYV 4:2:2"},
};

// What it offers standing in for a webcam: a webcam's own format.
constexpr PixelFormat kWebcamFormats[] = {
    {v::kPixelYuyv, 2, 2, "YUYV 4:2:2"},
};

using Formats = std::span<const PixelFormat>;

// Linear search by fourcc, giving null when the list lacks the code; TryFormat turns that into the
// first format and EnumFrameSizes into EINVAL.
const PixelFormat* FindFormat(Formats formats, std::uint32_t code)
{
    for (const PixelFormat& format : formats) {
        if (format.code == code)
            return &format;
    }
    return nullptr;
}

// Full-range BT.601, as webcams send it and libv4l turns it back.
std::uint8_t Clamp(int value)
{
    // Chroma values can fall outside 0..255 before this clamp.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}
// The weights 77, 150 and 29 sum to 256, so the shift divides by 256 and white stays white:
// (255*256)>>8 = 255. Expects p to point at an RGB triple.
std::uint8_t Luma(const std::uint8_t* p)
{
    return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
}

// The format's code as its four letters, for the log.
const char* Letters(std::uint32_t code, char (&text)[5])
{
    // Lowest byte first, as fourcc codes are packed: each character is one byte of the code.
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>(code >> (8 * i));
    text[4] = '\0';
    return text;
}

// Copies at most N-1 bytes and leaves the last byte as it was, so callers zero the whole record
// first to keep the text terminated.
template <std::size_t N>
void CopyText(std::uint8_t (&field)[N], const char* text)
{
    std::strncpy(reinterpret_cast<char*>(field), text, N - 1);
}

// The requests the camera answers.
constexpr std::uint32_t kRequests[] = {v::kQueryCap,     v::kEnumFormat,     v::kGetFormat,   v::kTryFormat,
                                       v::kSetFormat,    v::kEnumFrameSizes, v::kEnumInput,   v::kGetInput,
                                       v::kSetInput,     v::kQueryControl,   v::kGetControl,  v::kSetControl,
                                       v::kGetPriority,  v::kSetPriority,    v::kQueryExtControl, v::kGetExtControls,
                                       v::kSetExtControls, v::kTryExtControls, v::kSubscribeEvent, v::kUnsubscribeEvent,
                                       v::kDequeueEvent};

// The priorities the opens of one device hold, as a kernel keeps them: the
// device's priority is the highest held, and only an open holding it may
// change the device's settings.
struct Priorities {
    // One count per priority level, indexed by the level itself, shared by every open of the
    // device.
    std::atomic<int> holders[4] = {};

    std::uint32_t Highest() const
    {
        // Scans from the top level down; level 0 is never counted, so with no holders the result
        // is 0.
        for (std::uint32_t priority = v::kPriorityRecord; priority > 0; --priority) {
            if (holders[priority] > 0)
                return priority;
        }
        return 0;
    }
};

// What a kernel driver keeps for the device rather than for one open: the
// format, the controls and the priorities held. It starts afresh when the
// device is opened while no one has it open.
struct DeviceState {
    // The format starts as the list's first entry, so the list must not be empty.
    DeviceState(Formats formats, const char* name) : formats(formats), format(&formats[0]), name(name), controls(name) {}

    // Priorities are left alone because each open's constructor and destructor keep their counts
    // balanced.
    void Reset()
    {
        format = &formats[0];
        width = 352, height = 288;
        controls = V4l2Controls(name);
    }

    Formats formats;
    // Always points into formats, which FindFormat and Describe rely on.
    const PixelFormat* format;
    const char* name;  // in the log
    std::uint32_t width = 352, height = 288;
    V4l2Controls controls;
    Priorities priorities;
    // Live opens; the step from 0 to 1 triggers Reset.
    int opens = 0;
};

// One open of the device: priority, events, pacing and frame buffers are its own, while format,
// size, controls and priority counts are shared through the DeviceState reference.
class V4l2Camera final : public OpenDevice {
public:
    V4l2Camera(CameraConfig config, std::vector<std::uint8_t> file, DeviceState& state)
        : config_(std::move(config)), file_(std::move(file)), state_(state)
    {
        // Only the open that finds no other open resets the shared state; later opens see the
        // format and controls earlier ones set.
        if (state_.opens++ == 0)
            state_.Reset();
        // Each open starts holding the interactive priority, which counts toward the device's.
        ++priorities_.holders[priority_];
        Log(name_, "open v4l2 %s", config_.source == CameraConfig::Source::File ? config_.file.c_str() : "scene");
    }
    ~V4l2Camera() override
    {
        // Gives back whatever level this open last held, which SetPriority may have changed.
        --priorities_.holders[priority_];
        --state_.opens;
        Log(name_, "close");
    }

    // Checks run in order: unplugged, the busy fault, then frame pacing, so an unplugged or busy
    // device fails at once without waiting.
    ssize_t Read(void* buffer, std::size_t count, bool nonblocking) override
    {
        if (Unplugged()) {
            Log(name_, "read %zu -> ENODEV", count);
            return -ENODEV;
        }
        if (config_.faults.busy) {
            Log(name_, "read %zu -> EBUSY", count);
            return -EBUSY;
        }
        if (!WaitForFrame(nonblocking)) {
            Log(name_, "read %zu -> again", count);
            return -EAGAIN;
        }
        // A fresh frame each read; 352x288 in RGB24 is 352*288*3 = 304128 bytes.
        const std::size_t size = FrameSize();
        MakeFrame(size);
        // A short buffer takes only the frame's start; the rest is dropped, and the next read
        // makes a whole new frame.
        const std::size_t served = std::min(count, size);
        std::memcpy(buffer, frame_.data(), served);
        // servedFrames counts across all opens, while framesOfThisOpen_ feeds this open's unplug
        // check.
        ++servedFrames;
        ++framesOfThisOpen_;
        Log(name_, "read %zu -> %zu", count, served);
        return static_cast<ssize_t>(served);
    }

    int Ioctl(unsigned long request, void* argument) override
    {
        // Every request of this camera carries a record; a kernel answers a
        // null one with EFAULT.
        if (argument == nullptr && Known(request)) {
            // Refused before the unplug check, so a null record gets EFAULT even from an unplugged
            // device; an unknown request with null falls through to ENOTTY.
            Log(name_, "ioctl 0x%08lx -> EFAULT", request & 0xFFFFFFFFu);
            return -EFAULT;
        }
        if (Unplugged())
            return -ENODEV;
        // Requests are matched on their low 32 bits only, as in Known and the logs.
        switch (request & 0xFFFFFFFFu) {
        case v::kQueryCap: return QueryCapability(*static_cast<v::capability*>(argument));
        case v::kEnumFormat: return EnumFormat(*static_cast<v::fmtdesc*>(argument));
        case v::kGetFormat: return GetFormat(*static_cast<v::format*>(argument));
        case v::kTryFormat: return TryFormat(*static_cast<v::format*>(argument), false);
        // Setting requests need the device's highest priority; TRY_FMT and the getters do not.
        case v::kSetFormat: return MayChange() ? TryFormat(*static_cast<v::format*>(argument), true) : -EBUSY;
        case v::kEnumFrameSizes: return EnumFrameSizes(*static_cast<v::frmsizeenum*>(argument));
        case v::kEnumInput: return EnumInput(*static_cast<v::input*>(argument));
        case v::kGetInput: *static_cast<int*>(argument) = 0; return 0;
        // Input 0 is the only input.
        case v::kSetInput: return !MayChange() ? -EBUSY : *static_cast<int*>(argument) == 0 ? 0 : -EINVAL;
        case v::kSubscribeEvent: return events_.Subscribe(*static_cast<v::event_subscription*>(argument));
        case v::kUnsubscribeEvent: return events_.Unsubscribe(*static_cast<v::event_subscription*>(argument));
        case v::kDequeueEvent: return events_.Dequeue(*static_cast<v::event*>(argument));
        // Reports the device's priority, not this open's.
        case v::kGetPriority: *static_cast<std::uint32_t*>(argument) = priorities_.Highest(); return 0;
        case v::kSetPriority: return SetPriority(*static_cast<std::uint32_t*>(argument));
        case v::kQueryControl: return controls_.Query(*static_cast<v::queryctrl*>(argument));
        case v::kQueryExtControl: return controls_.QueryExtended(*static_cast<v::query_ext_ctrl*>(argument));
        case v::kGetControl: return controls_.Get(*static_cast<v::control*>(argument));
        // The result passes through Changed, so only a successful set reaches this open's event
        // queue.
        case v::kSetControl: return MayChange() ? Changed(controls_.Set(*static_cast<v::control*>(argument))) : -EBUSY;
        case v::kGetExtControls:
            return controls_.Extended(*static_cast<v::ext_controls*>(argument), V4l2Controls::Access::Get);
        case v::kTryExtControls:
            return controls_.Extended(*static_cast<v::ext_controls*>(argument), V4l2Controls::Access::Try);
        case v::kSetExtControls:
            return MayChange() ? Changed(controls_.Extended(*static_cast<v::ext_controls*>(argument),
                                                            V4l2Controls::Access::Set))
                               : -EBUSY;
        default:
            Log(name_, "ioctl 0x%08lx unknown", request & 0xFFFFFFFFu);
            return -ENOTTY;  // what a V4L2 driver answers to a request it does not have
        }
    }

private:
    // An unplugged USB device fails every request with ENODEV.
    bool Unplugged() const { return config_.unplugAfter != 0 && framesOfThisOpen_ >= config_.unplugAfter; }

    // Tells whether this open's event queue holds an event.
    bool EventPending() override { return events_.Pending(); }

    // After a setting of the controls: the events it makes for this open.
    int Changed(int result)
    {
        if (result == 0)
            events_.ControlsChanged();
        return result;
    }

    // Equal priorities may both change settings; only an open outranked by another is refused.
    bool MayChange() const { return priority_ >= priorities_.Highest(); }

    // Permission is checked before the range, so an outranked open gets EBUSY even for an invalid
    // level.
    int SetPriority(std::uint32_t priority)
    {
        if (!MayChange())
            return -EBUSY;
        if (priority < v::kPriorityBackground || priority > v::kPriorityRecord)
            return -EINVAL;
        // Moves this open's count from its old level to the new one; dropping below another holder
        // gives up the right to change settings.
        ++priorities_.holders[priority];
        --priorities_.holders[priority_];
        priority_ = priority;
        Log(name_, "VIDIOC_S_PRIORITY %u", priority);
        return 0;
    }

    static bool Known(unsigned long request)
    {
        for (const std::uint32_t known : kRequests) {
            if ((request & 0xFFFFFFFFu) == known)
                return true;
        }
        return false;
    }

    int QueryCapability(v::capability& cap)
    {
        // Zeroed first so CopyText's strings end in a null byte and unused fields read 0.
        cap = {};
        CopyText(cap.driver, "orvel-sim");
        CopyText(cap.card, "Orvel virtual camera");
        CopyText(cap.bus_info, "platform:orvel-sim");
        cap.version = 0x00060100;
        cap.device_caps = v::kCapVideoCapture | v::kCapReadWrite | v::kCapExtPixFormat;
        // capabilities adds the flag saying device_caps is filled in.
        cap.capabilities = cap.device_caps | v::kCapDeviceCaps;
        Log(name_, "VIDIOC_QUERYCAP");
        return 0;
    }

    int EnumFormat(v::fmtdesc& desc)
    {
        // Valid indexes run from 0 to formats_.size()-1; EINVAL past the end ends a listing.
        if (desc.type != v::kBufferTypeCapture || desc.index >= formats_.size())
            return -EINVAL;
        const PixelFormat& format = formats_[desc.index];
        // Kept because the record is zeroed before refilling.
        const std::uint32_t index = desc.index;
        desc = {};
        desc.index = index;
        desc.type = v::kBufferTypeCapture;
        CopyText(desc.description, format.description);
        desc.pixelformat = format.code;
        return 0;
    }

    void Describe(v::pix_format& pix) const
    {
        pix = {};
        pix.width = width_;
        pix.height = height_;
        pix.pixelformat = format_->code;
        pix.field = v::kFieldNone;
        // No padding per line: 352-wide YUYV gives 704 bytes a line and 704*288 = 202752 for the
        // image, the same as FrameSize.
        pix.bytesperline = width_ * format_->bytesPerPixel;
        pix.sizeimage = pix.bytesperline * height_;
        pix.colorspace = v::kColourspaceSrgb;
        pix.priv = v::kPixFormatPrivMagic;
    }

    int GetFormat(v::format& format)
    {
        if (format.type != v::kBufferTypeCapture)
            return -EINVAL;
        Describe(format.fmt.pix);
        char text[5];
        Log(name_, "VIDIOC_G_FMT %ux%u %s", width_, height_, Letters(format_->code, text));
        return 0;
    }

    // As drivers do, a size outside the limits is brought within them and an
    // unknown format is replaced by the first; S_FMT then takes the result.
    int TryFormat(v::format& format, bool set)
    {
        if (format.type != v::kBufferTypeCapture)
            return -EINVAL;
        // The busy fault refuses only S_FMT; TRY_FMT still answers.
        if (set && config_.faults.busy) {
            Log(name_, "VIDIOC_S_FMT -> EBUSY");
            return -EBUSY;
        }
        const PixelFormat* chosen = FindFormat(formats_, format.fmt.pix.pixelformat);
        if (chosen == nullptr)
            chosen = &formats_[0];
        // Clamped, then rounded down to the format's width step: 321 in YUYV gives 320 and 1000
        // gives 640; a height of 50 gives 120.
        const std::uint32_t width = std::clamp(format.fmt.pix.width, kMinWidth, kMaxWidth) / chosen->widthStep * chosen->widthStep;
        const std::uint32_t height = std::clamp(format.fmt.pix.height, kMinHeight, kMaxHeight);
        // Describe reads the shared state, so the chosen values go in place to fill the record and
        // are put back unless this is S_FMT.
        const PixelFormat* keptFormat = format_;
        const std::uint32_t keptWidth = width_, keptHeight = height_;
        format_ = chosen, width_ = width, height_ = height;
        Describe(format.fmt.pix);
        if (!set)
            format_ = keptFormat, width_ = keptWidth, height_ = keptHeight;
        char text[5];
        Log(name_, "%s %ux%u %s", set ? "VIDIOC_S_FMT" : "VIDIOC_TRY_FMT", width, height,
            Letters(chosen->code, text));
        return 0;
    }

    int EnumFrameSizes(v::frmsizeenum& sizes)
    {
        // A single stepwise range for a known format, at index 0 only.
        const PixelFormat* format = FindFormat(formats_, sizes.pixel_format);
        if (sizes.index != 0 || format == nullptr)
            return -EINVAL;
        sizes.reserved[0] = sizes.reserved[1] = 0;
        sizes.type = v::kFrameSizeStepwise;
        sizes.min_width = kMinWidth, sizes.max_width = kMaxWidth, sizes.step_width = format->widthStep;
        sizes.min_height = kMinHeight, sizes.max_height = kMaxHeight, sizes.step_height = 1;
        return 0;
    }

    int EnumInput(v::input& in)
    {
        if (in.index != 0)
            return -EINVAL;
        in = {};
        CopyText(in.name, "Camera");
        in.type = v::kInputTypeCamera;
        return 0;
    }

    // Equals the sizeimage Describe reports.
    std::size_t FrameSize() const { return std::size_t(width_) * height_ * format_->bytesPerPixel; }

    // The per-open pacer waits at the configured rate; false makes Read answer EAGAIN.
    bool WaitForFrame(bool nonblocking) { return pacer_.Wait(config_.framesPerSecond, nonblocking); }

    void MakeFrame(std::size_t size)
    {
        // File frames come from NextFileFrame with this open's fileOffset_; scene frames are
        // rendered anew each time.
        if (config_.source == CameraConfig::Source::File) {
            NextFileFrame(file_, fileOffset_, frame_, size);
            return;
        }
        frame_.resize(size);
        const std::size_t pixels = std::size_t(width_) * height_;
        rgb_.resize(pixels * 3);
        // sceneFrame_ is per open, so each open's scene starts at frame 0.
        RenderScene(rgb_, static_cast<int>(width_), static_cast<int>(height_), sceneFrame_++);
        // Scales each byte by brightness/32768: 16384 turns 200 into (200*16384)>>15 = 100, and
        // values above 32768 brighten up to a cap of 255.
        for (std::uint8_t& value : rgb_)
            value = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (value * std::uint32_t(controls_.Brightness())) >> 15));
        const std::uint8_t* p = rgb_.data();
        std::uint8_t* out = frame_.data();
        // TryFormat sets width and format together, keeping YUYV widths even, so pixels is even
        // and the pair loop stays within rgb_.
        if (format_->code == v::kPixelYuyv) {
            // One U and one V for each two pixels, from the first's colour.
            for (std::size_t i = 0; i < pixels; i += 2, p += 6) {
                // U comes from blue minus luma and V from red minus luma, scaled by 127/226 and
                // 127/179 around 128.
                const int y0 = Luma(p), y1 = Luma(p + 3);
                *out++ = static_cast<std::uint8_t>(y0);
                *out++ = Clamp(128 + ((p[2] - y0) * 127) / 226);
                *out++ = static_cast<std::uint8_t>(y1);
                *out++ = Clamp(128 + ((p[0] - y0) * 127) / 179);
            }
            return;
        }
        // Per pixel: one luma byte for grey, the triple reversed for BGR, copied for RGB.
        for (std::size_t i = 0; i < pixels; ++i, p += 3) {
            if (format_->code == v::kPixelGrey) {
                *out++ = Luma(p);
            } else if (format_->code == v::kPixelBgr24) {
                *out++ = p[2], *out++ = p[1], *out++ = p[0];
            } else {
                *out++ = p[0], *out++ = p[1], *out++ = p[2];
            }
        }
    }

    CameraConfig config_;
    std::vector<std::uint8_t> file_;
    DeviceState& state_;
    // References into the shared state, declared after state_ so it is bound before they are.
    const Formats& formats_ = state_.formats;
    const PixelFormat*& format_ = state_.format;
    const char* name_ = state_.name;
    Priorities& priorities_ = state_.priorities;
    std::uint32_t& width_ = state_.width;
    std::uint32_t& height_ = state_.height;
    V4l2Controls& controls_ = state_.controls;
    // This open's own priority, separate from the shared counts.
    std::uint32_t priority_ = v::kPriorityInteractive;
    // Built on the shared controls, after controls_ is bound.
    V4l2Events events_{controls_};
    std::uint64_t framesOfThisOpen_ = 0;
    // Per-open position in the file, starting at 0 for each open.
    std::size_t fileOffset_ = 0;
    FramePacer pacer_;
    std::uint64_t sceneFrame_ = 0;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::uint8_t> frame_;
};

std::unique_ptr<OpenDevice> OpenV4l2Camera(DeviceState& state, int& error)
{
    // Configuration is read afresh at each open; no camera, or a file that cannot be loaded,
    // refuses the open with ENOENT.
    CameraConfig config = ReadCameraConfig();
    std::vector<std::uint8_t> file;
    if (config.source == CameraConfig::Source::None ||
        (config.source == CameraConfig::Source::File && !LoadCameraFile(config.file, file))) {
        Log(state.name, "open refused (no camera)");
        error = ENOENT;
        return nullptr;
    }
    return std::make_unique<V4l2Camera>(std::move(config), std::move(file), state);
}

}  // namespace

bool CameraSpeaksV4l2()
{
    const char* api = std::getenv("ORVEL_SIM_CAMERA_API");
    // Unset, empty or v4l1 all give the V4L1 camera.
    if (api == nullptr || *api == '\0' || std::strcmp(api, "v4l1") == 0)
        return false;
    if (std::strcmp(api, "v4l2") == 0)
        return true;
    // Warns once per process however often it is called.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(stderr, "orvel-sim: ORVEL_SIM_CAMERA_API=%s is not v4l1 or v4l2; using the default\n", api);
    return false;
}

std::unique_ptr<OpenDevice> OpenCameraAsConfigured(int flags, int& error)
{
    if (!CameraSpeaksV4l2())
        return OpenCamera(flags, error);
    // Built on the first open and shared by every later open of video0 for the life of the
    // process.
    static DeviceState state(kFormats, "video0");
    return OpenV4l2Camera(state, error);
}

std::unique_ptr<OpenDevice> OpenStandIn(int /*flags*/, int& error)
{
    // A separate state offering only YUYV; the open flags are not used.
    static DeviceState state(kWebcamFormats, "standin");
    return OpenV4l2Camera(state, error);
}

}  // namespace sim
