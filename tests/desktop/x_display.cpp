/*
 * Starts a private Xvfb server that lives as long as the XDisplay object, and drives windows on it
 * through xdotool and xwd run as shell commands, plus one Xlib call to close a window. The
 * constructor spawns Xvfb with -displayfd and reads the display number back through a pipe. If
 * that fails, name_ stays empty, and every later call builds DISPLAY from name_. Capture has xwd
 * dump a window to a scratch file, and ReadXwd decodes that dump into 0xRRGGBB pixels that tests
 * compare with the program's screen dumps. The destructor terminates the server and reaps it.
 */
#include "x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace desktop {

namespace {

// Reads four bytes starting at `at` as a big-endian word; the caller must make sure at+3 is within
// the vector.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// Returns the shift of the mask's lowest set bit, so 0xFF00 gives 8; a zero mask gives 0.
int LowestBit(std::uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
        mask >>= 1, ++shift;
    return shift;
}

}  // namespace

WindowPicture ReadXwd(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file into memory; a missing file gives an empty vector and therefore the
    // empty picture.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    WindowPicture picture;
    // The header is 25 big-endian 32-bit fields, then the window's name.
    if (bytes.size() < 100)
        return picture;
    // Field n sits at byte n*4; for example, field 12 (bytes per line) starts at byte 48.
    auto field = [&](int index) { return BigEndian(bytes, static_cast<std::size_t>(index) * 4); };
    const std::uint32_t headerSize = field(0), version = field(1), format = field(2), width = field(4),
                        height = field(5), byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                        redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    constexpr std::uint32_t kZPixmap = 2;
    // Only version-7, 32-bit ZPixmap dumps with sides of at most 4096 are decoded. Anything else
    // yields the empty picture with width 0, which callers treat as no capture.
    if (version != 7 || format != kZPixmap || bitsPerPixel != 32 || width > 4096 || height > 4096)
        return picture;
    // Pixels begin after the header and a colour map of 12 bytes per entry; a 100-byte header with
    // 2 colours puts the first pixel at byte 124.
    const std::size_t start = headerSize + std::size_t{colours} * 12;
    // This check rejects a file too short to hold every row, and rows narrower than 4 bytes per
    // pixel, so every index read below stays inside the vector.
    if (start + std::size_t{bytesPerLine} * height > bytes.size() || bytesPerLine < width * 4)
        return picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t{y} * bytesPerLine + std::size_t{x} * 4;
            // byteOrder 0 means least significant byte first, so the word is assembled
            // little-endian; any other value is read big-endian.
            const std::uint32_t word = byteOrder == 0 ? std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                                            std::uint32_t{bytes[at + 2]} << 16 |
                                                            std::uint32_t{bytes[at + 3]} << 24
                                                      : BigEndian(bytes, at);
            // Each channel is masked and then shifted down to bit 0: red mask 0xFF0000 applied to
            // 0x123456 gives 0x12. The three channels are then repacked as 0xRRGGBB.
            const std::uint32_t r = (word & redMask) >> LowestBit(redMask);
            const std::uint32_t g = (word & greenMask) >> LowestBit(greenMask);
            const std::uint32_t b = (word & blueMask) >> LowestBit(blueMask);
            picture.pixels.push_back(r << 16 | g << 8 | b);
        }
    }
    return picture;
}

XDisplay::XDisplay()
{
    // Xvfb picks a free display number and writes it to the descriptor given.
    int ready[2];
    // If no pipe can be made, name_ stays empty and no server is started.
    if (pipe(ready) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child does not need the read end; the write end stays open in the child so that Xvfb can
    // write the display number to it.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    const std::string fd = std::to_string(ready[1]);
    const char* arguments[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                               nullptr};
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end so the read below sees end of file once Xvfb closes its
    // copy, instead of blocking.
    close(ready[1]);
    if (spawned != 0) {
        server_ = -1;
        close(ready[0]);
        return;
    }
    char number[16] = {};
    std::size_t got = 0;
    // Reads one byte at a time until a newline, end of file, or 15 characters, leaving room for
    // the terminator; "1\n" makes name_ ":1".
    while (got + 1 < sizeof number) {
        const ssize_t n = read(ready[0], number + got, 1);
        if (n <= 0 || number[got] == '\n')
            break;
        got += 1;
    }
    close(ready[0]);
    number[got] = '\0';
    if (got > 0)
        name_ = std::string(":") + number;
}

XDisplay::~XDisplay()
{
    // Only a spawned server is sent SIGTERM and then waited for, so no zombie process is left
    // behind.
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

int XDisplay::Run(const std::string& command) const
{
    // stderr is discarded, so only the exit status reports failure; a command ended by a signal
    // gives -1.
    const std::string line = "DISPLAY=" + name_ + " " + command + " 2>/dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XDisplay::FindWindow(const std::string& windowClass, int seconds) const
{
    // Polls ten times a second for up to `seconds` because the window may not exist yet. It
    // returns the first id xdotool prints, passed through atol, or an empty string on timeout.
    for (int tries = 0; tries < seconds * 10; ++tries) {
        const std::string line = "DISPLAY=" + name_ + " xdotool search --classname " + windowClass + " 2>/dev/null";
        if (std::FILE* found = popen(line.c_str(), "r")) {
            char id[64] = {};
            const bool got = std::fgets(id, sizeof id, found) != nullptr;
            pclose(found);
            if (got && std::atol(id) > 0)
                return std::to_string(std::atol(id));
        }
        usleep(100000);
    }
    return {};
}

bool XDisplay::Key(const std::string& window, const std::string& key) const
{
    // --sync waits until the window has focus before the key is sent, so the key reaches that
    // window.
    return Run("xdotool windowfocus --sync " + window + " key " + key) == 0;
}

WindowPicture XDisplay::Capture(const std::string& window, const std::string& scratchFile) const
{
    if (Run("xwd -silent -id " + window + " -out " + scratchFile) != 0)
        return {};
    return ReadXwd(scratchFile);
}

bool XDisplay::Close(const std::string& window) const
{
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // window is the decimal id string that FindWindow returned.
    event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW asks the client to close itself, as a
    // window manager's close button does, rather than destroying the window.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);  // flushes the event
    // A nonzero result only means the event was sent; whether the program then ends is checked
    // separately by the caller.
    return sent != 0;
}

}  // namespace desktop
