// A real V4L2 webcam, reached through libv4l2 (Debian's libv4l-0), which
// converts whatever the webcam sends to RGB24: the frames the V4L1 camera
// serves when ORVEL_SIM_WEBCAM names a device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class Webcam {
public:
    // Opens the webcam at `path`; null with `error` set (an errno value) and
    // one line on standard error when there is none, it is not a capture
    // device, or another program holds it.
    static std::unique_ptr<Webcam> Open(const std::string& path, std::uint32_t width, std::uint32_t height,
                                        int& error);
    ~Webcam();

    // The next frame as `width` x `height` pixels of red, green, blue bytes:
    // the webcam's nearest size, cropped to the same shape and reduced (or
    // enlarged) by taking the nearest pixel. False when the webcam fails, or
    // has failed before; the first failure is reported with one line.
    bool Frame(std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height);

    // Sets the webcam's brightness control, when it has one, from the V4L1
    // scale (0-65535) onto its own range.
    void SetBrightness(std::uint16_t brightness);

private:
    Webcam(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    int SetSize(std::uint32_t width, std::uint32_t height);
    void Fail(int error);

    std::string path_;
    int fd_;
    bool failed_ = false;
    std::uint32_t askedWidth_ = 0, askedHeight_ = 0;  // the size the format was set for
    std::uint32_t width_ = 0, height_ = 0, bytesPerLine_ = 0, frameBytes_ = 0;  // what the webcam gives
    std::vector<std::uint8_t> frame_;
};

}  // namespace sim
