#include "webcam.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "config.h"
#include "device.h"
#include "log.h"
#include "picture_fit.h"
#include "v4l2_abi.h"
#include "webcam_format.h"

namespace sim {

namespace {

namespace v = v4l2;

// libv4l2's entry points, declared here as the library's interface has them;
// the library is loaded when a webcam is first used, so that the simulator
// runs where it is not installed.
struct Library {
    int (*open)(const char* path, int flags, ...) = nullptr;
    int (*close)(int fd) = nullptr;
    int (*ioctl)(int fd, unsigned long request, ...) = nullptr;
    ssize_t (*read)(int fd, void* buffer, std::size_t count) = nullptr;
    int (*setControl)(int fd, int id, int value) = nullptr;  // value 0-65535, scaled onto the control's range
};

template <typename Function>
void Find(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
}

const Library* LoadLibrary()
{
    static const Library* library = [] () -> const Library* {
        void* handle = dlopen("libv4l2.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ReportOnce(std::string("orvel-sim: a webcam needs libv4l2 (Debian's libv4l-0): ") + dlerror());
            return nullptr;
        }
        auto* loaded = new Library;  // kept to the end of the process, as the library is
        Find(handle, "v4l2_open", loaded->open);
        Find(handle, "v4l2_close", loaded->close);
        Find(handle, "v4l2_ioctl", loaded->ioctl);
        Find(handle, "v4l2_read", loaded->read);
        Find(handle, "v4l2_set_control", loaded->setControl);
        if (!loaded->open || !loaded->close || !loaded->ioctl || !loaded->read || !loaded->setControl) {
            ReportOnce("orvel-sim: libv4l2.so.0 lacks the functions a webcam needs");
            return nullptr;
        }
        return loaded;
    }();
    return library;
}

// While the webcam is opened, "/dev/video0" is the system's: the webcam may
// be the very device the simulator serves to the program under that name.
class ReachingTheSystem {
public:
    ReachingTheSystem() { reachingTheSystemsVideo0 = true; }
    ~ReachingTheSystem() { reachingTheSystemsVideo0 = false; }
    ReachingTheSystem(const ReachingTheSystem&) = delete;
    ReachingTheSystem& operator=(const ReachingTheSystem&) = delete;
};

void ReportBusy(const std::string& path)
{
    ReportOnce("orvel-sim: the webcam " + path + " is busy in another program");
}

void ReportOpenFailure(const std::string& path, int error)
{
    if (error == EBUSY)
        ReportBusy(path);
    else if (error == ENOENT)
        ReportOnce("orvel-sim: no webcam at " + path + ": " + std::strerror(error));
    else
        ReportOnce("orvel-sim: cannot open the webcam " + path + ": " + std::strerror(error));
}

bool IsCaptureDevice(const std::string& path, int& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        ReportOpenFailure(path, error);
        return false;
    }
    v::capability cap{};
    const bool queried = ::ioctl(fd, v::kQueryCap, &cap) == 0;
    ::close(fd);
    const std::uint32_t caps = (cap.capabilities & v::kCapDeviceCaps) != 0 ? cap.device_caps : cap.capabilities;
    if (!queried || (caps & v::kCapVideoCapture) == 0) {
        ReportOnce("orvel-sim: " + path + " is not a video capture device");
        error = ENODEV;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Webcam> Webcam::Open(const std::string& path, std::uint32_t width, std::uint32_t height, int& error)
{
    const Library* library = LoadLibrary();
    if (library == nullptr) {
        error = ENOENT;
        return nullptr;
    }
    const ReachingTheSystem guard;
    // The device is asked what it is before libv4l2 opens it, which would
    // print its own complaints about anything but a V4L2 device.
    if (!IsCaptureDevice(path, error))
        return nullptr;
    const int fd = library->open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        ReportOpenFailure(path, error);
        return nullptr;
    }
    std::unique_ptr<Webcam> webcam(new Webcam(path, fd));
    // Setting the format finds a webcam that another program is using.
    if (const int refused = webcam->SetSize(width, height); refused != 0) {
        if (refused == EBUSY)
            ReportBusy(path);
        else
            ReportOnce("orvel-sim: the webcam " + path + " gives no RGB24 frames: " + std::strerror(refused));
        error = refused;
        return nullptr;
    }
    Log("webcam", "open %s %ux%u", path.c_str(), webcam->width_, webcam->height_);
    return webcam;
}

Webcam::~Webcam()
{
    LoadLibrary()->close(fd_);
    Log("webcam", "close");
}

// Asks for `width` x `height` in RGB24; the webcam answers with the size it gives.
int Webcam::SetSize(std::uint32_t width, std::uint32_t height)
{
    v::format format{};
    format.type = v::kBufferTypeCapture;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = v::kPixelRgb24;
    if (LoadLibrary()->ioctl(fd_, v::kSetFormat, &format) != 0)
        return errno;
    const std::optional<WebcamGeometry> geometry = UsableRgbFormat(format.fmt.pix);
    if (!geometry)
        return EINVAL;
    askedWidth_ = width, askedHeight_ = height;
    width_ = geometry->width, height_ = geometry->height, bytesPerLine_ = geometry->bytesPerLine;
    frameBytes_ = geometry->frameBytes;
    frame_.assign(frameBytes_, 0);
    Log("webcam", "format %ux%u for %ux%u", width_, height_, width, height);
    return 0;
}

void Webcam::Fail(int error)
{
    failed_ = true;
    if (error == EBUSY)
        ReportBusy(path_);
    else
        ReportOnce("orvel-sim: the webcam " + path_ + " stopped delivering frames (" + std::strerror(error) +
                   "); the viewfinder keeps its last frame");
    Log("webcam", "failed: %s", std::strerror(error));
}

bool Webcam::Frame(std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height)
{
    if (failed_)
        return false;
    if (width != askedWidth_ || height != askedHeight_) {
        if (const int refused = SetSize(width, height); refused != 0) {
            Fail(refused);
            return false;
        }
    }
    ssize_t got = -1;
    do {
        got = LoadLibrary()->read(fd_, frame_.data(), frame_.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        Fail(got < 0 ? errno : EIO);
        return false;
    }
    FitPicture(frame_.data(), width_, height_, bytesPerLine_, rgb, width, height);
    return true;
}

void Webcam::SetBrightness(std::uint16_t brightness)
{
    if (failed_)
        return;
    const int result = LoadLibrary()->setControl(fd_, static_cast<int>(v::kControlBrightness), brightness);
    Log("webcam", "brightness %u%s", brightness, result == 0 ? "" : " (no control)");
}

}  // namespace sim
