// The virtual webcam at /dev/video0: a V4L1 capture device with a plausible
// webcam's limits that serves one frame per blocking read, from the synthetic
// scene, from a file of raw frames, or from a real webcam.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "camera_file.h"
#include "config.h"
#include "device.h"
#include "frame_pacing.h"
#include "log.h"
#include "real.h"
#include "scene.h"
#include "served_frames.h"
#include "v4l1_records.h"
#include "webcam.h"

namespace sim {

namespace {

using namespace v4l1;

// Inclusive bounds that VIDIOCGCAP advertises and VIDIOCSWIN enforces on each side of the window.
constexpr int kMinWidth = 160, kMinHeight = 120;
constexpr int kMaxWidth = 640, kMaxHeight = 480;
// Mid-scale of the 16-bit picture controls; as brightness it leaves the scene unchanged, since (v
// * 32768) >> 15 is v.
constexpr std::uint16_t kMidScale = 32768;
constexpr int kCaptureType = 1;  // can capture to memory

// The scene moves on across opens, as the world in front of a camera would.
std::atomic<std::uint64_t> sceneFrame{0};

// Bits per pixel for each palette Pack can produce; VIDIOCSPICT accepts a palette only together
// with the depth given here.
int DepthOfPalette(int palette)
{
    switch (palette) {
    case VIDEO_PALETTE_GREY: return 8;
    case VIDEO_PALETTE_RGB565: return 16;
    case VIDEO_PALETTE_RGB24: return 24;
    case VIDEO_PALETTE_RGB32: return 32;
    default: return 0;
    }
}

// One open of the camera: window, picture settings, pacing and file position belong to this open,
// starting at 352x288 RGB24, and each read makes a fresh frame at the current settings.
class Camera final : public OpenDevice {
public:
    Camera(CameraConfig config, std::vector<std::uint8_t> file, std::unique_ptr<Webcam> webcam)
        : config_(std::move(config)), file_(std::move(file)), webcam_(std::move(webcam))
    {
        // RGB24 at depth 24, with brightness, hue, colour, contrast and whiteness all at
        // mid-scale.
        picture_ = {kMidScale, kMidScale, kMidScale, kMidScale, kMidScale, 24, VIDEO_PALETTE_RGB24};
        Log("video0", "open %s",
            webcam_                                         ? config_.webcam.c_str()
            : config_.source == CameraConfig::Source::File ? config_.file.c_str()
                                                             : "scene");
    }

    // Errors come back as negative errno values; pacing is checked before the injected read error,
    // so even a failing read waits for its frame.
    ssize_t Read(void* buffer, std::size_t count, bool nonblocking) override
    {
        if (!WaitForFrame(nonblocking)) {
            Log("video0", "read %zu -> again", count);
            return -EAGAIN;
        }
        if (config_.faults.readErrors) {
            Log("video0", "read %zu -> EIO", count);
            return -EIO;
        }
        const std::size_t size = FrameSize();
        // The shortReads fault halves the copy: a 320x240 RGB24 frame is 230400 bytes, and a read
        // asking for all of it gets 115200.
        const std::size_t served = config_.faults.shortReads ? std::min(count, size) / 2 : std::min(count, size);
        // A zero window gives size 0: nothing is made or copied, yet the read still counts as a
        // served frame and returns 0.
        if (size > 0) {
            if (!MakeFrame(size)) {
                Log("video0", "read %zu -> EIO (webcam)", count);
                return -EIO;
            }
            std::memcpy(buffer, frame_.data(), served);
        }
        ++servedFrames;
        Log("video0", "read %zu -> %zu", count, served);
        return static_cast<ssize_t>(served);
    }

    // Only known requests dereference the argument, so an unknown request with a null argument
    // still falls through to EINVAL.
    int Ioctl(unsigned long request, void* argument) override
    {
        // Every request of this camera carries a record; a kernel answers a
        // null one with EFAULT.
        if (argument == nullptr && Known(request)) {
            Log("video0", "ioctl 0x%08lx -> EFAULT", request & 0xFFFFFFFFu);
            return -EFAULT;
        }
        // Some programs pass the 32-bit code sign-extended.
        switch (request & 0xFFFFFFFFu) {
        case VIDIOCGCAP: {
            video_capability cap{};
            std::strncpy(cap.name, "Orvel virtual camera", sizeof cap.name - 1);
            cap.type = kCaptureType;
            cap.channels = 1;
            cap.maxwidth = kMaxWidth;
            cap.maxheight = kMaxHeight;
            cap.minwidth = kMinWidth;
            cap.minheight = kMinHeight;
            std::memcpy(argument, &cap, sizeof cap);
            Log("video0", "VIDIOCGCAP");
            return 0;
        }
        case VIDIOCGWIN: {
            video_window window{};
            // The zeroWindow fault reports 0x0 but keeps the stored size, which the log line below
            // still shows.
            window.width = config_.faults.zeroWindow ? 0 : width_;
            window.height = config_.faults.zeroWindow ? 0 : height_;
            std::memcpy(argument, &window, sizeof window);
            Log("video0", "VIDIOCGWIN %ux%u", width_, height_);
            return 0;
        }
        case VIDIOCSWIN: {
            video_window window;
            std::memcpy(&window, argument, sizeof window);
            // Both sides are checked before either is stored, so a refused window leaves the
            // previous size in force.
            if (config_.faults.refuseSettings || window.width < kMinWidth || window.width > kMaxWidth || window.height < kMinHeight ||
                window.height > kMaxHeight) {
                Log("video0", "VIDIOCSWIN %ux%u refused", window.width, window.height);
                return -EINVAL;
            }
            width_ = window.width;
            height_ = window.height;
            Log("video0", "VIDIOCSWIN %ux%u", width_, height_);
            return 0;
        }
        case VIDIOCGPICT:
            std::memcpy(argument, &picture_, sizeof picture_);
            Log("video0", "VIDIOCGPICT");
            return 0;
        case VIDIOCSPICT: {
            video_picture picture;
            std::memcpy(&picture, argument, sizeof picture);
            // The depth must match the palette: RGB565 with depth 16 passes, while RGB565 with
            // depth 24 is refused.
            if (config_.faults.refuseSettings || DepthOfPalette(picture.palette) != picture.depth) {
                Log("video0", "VIDIOCSPICT depth=%u palette=%u refused", picture.depth, picture.palette);
                return -EINVAL;
            }
            // Only a changed brightness is sent to the webcam; synthetic frames apply brightness
            // instead in Expose on every frame.
            if (webcam_ && picture.brightness != picture_.brightness)
                webcam_->SetBrightness(picture.brightness);
            picture_ = picture;
            Log("video0", "VIDIOCSPICT brightness=%u depth=%u palette=%u", picture.brightness, picture.depth,
                picture.palette);
            return 0;
        }
        default:
            Log("video0", "ioctl 0x%08lx unknown", request & 0xFFFFFFFFu);
            return -EINVAL;
        }
    }

    ~Camera() override { Log("video0", "close"); }

private:
    // Masked in the same way as the dispatch, so a sign-extended known code is also checked for a
    // null argument.
    static bool Known(unsigned long request)
    {
        switch (request & 0xFFFFFFFFu) {
        case VIDIOCGCAP: case VIDIOCGWIN: case VIDIOCSWIN: case VIDIOCGPICT: case VIDIOCSPICT: return true;
        default: return false;
        }
    }

    std::size_t FrameSize() const
    {
        // Bytes per frame at the current window and depth: 352x288 at depth 24 is 304128 bytes,
        // and with RGB565 it is 202752.
        return config_.faults.zeroWindow ? 0 : std::size_t(width_) * height_ * picture_.depth / 8;
    }

    // Paces the frames at the configured rate; false when a non-blocking read
    // comes before the next frame is due.
    bool WaitForFrame(bool nonblocking) { return pacer_.Wait(config_.framesPerSecond, nonblocking); }

    // False when the webcam fails to give one.
    bool MakeFrame(std::size_t size)
    {
        if (webcam_) {
            // The webcam's own brightness control has exposed it.
            frame_.resize(size);
            if (!webcam_->Frame(rgb_, width_, height_))
                return false;
            Pack();
            return true;
        }
        if (config_.source == CameraConfig::Source::File) {
            // File frames skip Expose and Pack, so brightness and palette leave their bytes
            // unchanged.
            NextFileFrame(file_, fileOffset_, frame_, size);
            return true;
        }
        frame_.resize(size);
        // rgb_ always holds 3 bytes per pixel, whatever the palette; Pack turns it into frame_ at
        // the palette's depth.
        rgb_.resize(std::size_t(width_) * height_ * 3);
        // The counter is atomic and shared by all opens, so each rendered frame takes its own
        // number.
        RenderScene(rgb_, static_cast<int>(width_), static_cast<int>(height_), sceneFrame++);
        Expose();
        Pack();
        return true;
    }

    // Brightness scales the exposure: mid-scale is the scene as rendered.
    void Expose()
    {
        // Brightness acts as a gain in units of 1/32768: 16384 halves each byte, and 65535 turns
        // 200 into (200 * 65535) >> 15 = 399, clamped to 255.
        const std::uint32_t gain = picture_.brightness;
        for (std::uint8_t& v : rgb_)
            v = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * gain) >> 15));
    }

    void Pack()
    {
        const std::size_t pixels = std::size_t(width_) * height_;
        const std::uint8_t* p = rgb_.data();
        std::uint8_t* out = frame_.data();
        switch (picture_.palette) {
        case VIDEO_PALETTE_RGB24:
            std::memcpy(out, p, pixels * 3);
            break;
        case VIDEO_PALETTE_RGB32:
            for (std::size_t i = 0; i < pixels; ++i, p += 3, out += 4)
                out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 0;
            break;
        case VIDEO_PALETTE_RGB565:
            for (std::size_t i = 0; i < pixels; ++i, p += 3, out += 2) {
                // Keeps the top 5, 6 and 5 bits and stores the value low byte first: (255, 128, 0)
                // gives 0xFC00, written as 0x00 then 0xFC.
                const unsigned v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                out[0] = static_cast<std::uint8_t>(v), out[1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        default:  // grey
            // The weights sum to 256, so white stays 255 and every grey value stays within 0..255.
            for (std::size_t i = 0; i < pixels; ++i, p += 3)
                *out++ = static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
            break;
        }
    }

    CameraConfig config_;
    std::vector<std::uint8_t> file_;
    std::unique_ptr<Webcam> webcam_;
    // Where the next file frame starts; it belongs to this open, so each open starts at offset 0.
    std::size_t fileOffset_ = 0;
    std::uint32_t width_ = 352, height_ = 288;
    video_picture picture_{};
    FramePacer pacer_;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::uint8_t> frame_;
};

}  // namespace

std::unique_ptr<OpenDevice> OpenCamera(int /*flags*/, int& error)
{
    CameraConfig config = ReadCameraConfig();
    std::vector<std::uint8_t> file;
    // A named webcam takes precedence over the source setting, and a webcam that fails to open
    // refuses the whole open.
    if (!config.webcam.empty()) {
        std::unique_ptr<Webcam> webcam = Webcam::Open(config.webcam, 352, 288, error);
        if (webcam == nullptr) {
            Log("video0", "open refused (webcam: %s)", std::strerror(error));
            return nullptr;
        }
        return std::make_unique<Camera>(std::move(config), std::move(file), std::move(webcam));
    }
    // Without a source, or with a file that cannot be loaded, the open is refused.
    if (config.source == CameraConfig::Source::None ||
        (config.source == CameraConfig::Source::File && !LoadCameraFile(config.file, file))) {
        Log("video0", "open refused (no camera)");
        error = ENOENT;  // an unplugged webcam has no device node
        return nullptr;
    }
    return std::make_unique<Camera>(std::move(config), std::move(file), nullptr);
}

}  // namespace sim
