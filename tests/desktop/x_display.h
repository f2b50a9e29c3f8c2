// A private X server (Xvfb) for a test, and what a test does on it: find a
// program's window, type into it with xdotool, capture it with xwd, close it
// as a window manager would.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// A picture of a window, 0x00RRGGBB words, top row first.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads an xwd file of a 24- or 32-bit TrueColor window; width 0 when it cannot.
WindowPicture ReadXwd(const std::string& path);

class XDisplay {
public:
    XDisplay();  // starts Xvfb; name() is empty when it could not start
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    const std::string& name() const { return name_; }
    // The first window of this WM_CLASS, waiting up to `seconds` for it; empty when there is none.
    std::string FindWindow(const std::string& windowClass, int seconds) const;
    // Focuses the window and types one key (an X key name such as "x", "Tab", "Return").
    bool Key(const std::string& window, const std::string& key) const;
    WindowPicture Capture(const std::string& window, const std::string& scratchFile) const;
    // Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
    bool Close(const std::string& window) const;

private:
    int Run(const std::string& command) const;

    pid_t server_ = -1;
    std::string name_;
};

}  // namespace desktop
