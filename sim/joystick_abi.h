// The records and requests of the system's original joystick interface, as a
// joystick driver serves them: 8-byte event records read from the node, and
// the requests that describe the device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace js {

struct js_event {
    std::uint32_t time;   // milliseconds, on the driver's own clock
    std::int16_t value;   // buttons: 1 pressed, 0 released
    std::uint8_t type;
    std::uint8_t number;  // button or axis number
};
static_assert(sizeof(js_event) == 8);

constexpr std::uint8_t JS_EVENT_BUTTON = 0x01;

// The kernel's request layout: direction in bits 30-31 (2: the driver writes
// the argument), record size in bits 16-29, type in bits 8-15, number in bits 0-7.
constexpr std::uint32_t ReadRequest(char type, std::uint32_t number, std::size_t size)
{
    return (2u << 30) | (static_cast<std::uint32_t>(size) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(type)) << 8) | number;
}
constexpr std::uint32_t RequestSize(std::uint32_t request) { return (request >> 16) & 0x3FFFu; }
constexpr std::uint32_t RequestWithoutSize(std::uint32_t request) { return request & ~(0x3FFFu << 16); }

constexpr std::uint32_t JSIOCGVERSION = ReadRequest('j', 0x01, sizeof(std::uint32_t));
constexpr std::uint32_t JSIOCGAXES = ReadRequest('j', 0x11, sizeof(std::uint8_t));
constexpr std::uint32_t JSIOCGBUTTONS = ReadRequest('j', 0x12, sizeof(std::uint8_t));
// The name, into a buffer of `size` bytes.
constexpr std::uint32_t JSIOCGNAME(std::size_t size) { return ReadRequest('j', 0x13, size); }

static_assert(JSIOCGAXES == 0x80016A11 && JSIOCGBUTTONS == 0x80016A12 && JSIOCGNAME(128) == 0x80806A13);

}  // namespace js
