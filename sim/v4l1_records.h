// The Video4Linux (version 1) records and requests the virtual camera
// serves, defined here as a kernel defines them for its drivers: a client's
// own definitions are checked against these, not shared with them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::v4l1 {

struct video_capability {
    char name[32];
    std::int32_t type;
    std::int32_t channels;
    std::int32_t audios;
    std::int32_t maxwidth;
    std::int32_t maxheight;
    std::int32_t minwidth;
    std::int32_t minheight;
};

struct video_window {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t chromakey;
    std::uint32_t flags;
    void* clips;
    std::int32_t clipcount;
};

struct video_picture {
    std::uint16_t brightness;
    std::uint16_t hue;
    std::uint16_t colour;
    std::uint16_t contrast;
    std::uint16_t whiteness;
    std::uint16_t depth;
    std::uint16_t palette;
#if defined(__arm__)
    std::uint16_t filler = 0;  // the handheld's kernel rounds the record up to 16 bytes
#endif
};

// The kernel's request layout: direction in bits 30-31, record size in bits
// 16-29, type in bits 8-15, number in bits 0-7.
constexpr std::uint32_t Request(std::uint32_t direction, std::uint32_t number, std::size_t size)
{
    return direction << 30 | static_cast<std::uint32_t>(size) << 16 | std::uint32_t{'v'} << 8 | number;
}
constexpr std::uint32_t kToDevice = 1, kFromDevice = 2;

constexpr std::uint32_t VIDIOCGCAP = Request(kFromDevice, 1, sizeof(video_capability));
constexpr std::uint32_t VIDIOCGPICT = Request(kFromDevice, 6, sizeof(video_picture));
constexpr std::uint32_t VIDIOCSPICT = Request(kToDevice, 7, sizeof(video_picture));
constexpr std::uint32_t VIDIOCGWIN = Request(kFromDevice, 9, sizeof(video_window));
constexpr std::uint32_t VIDIOCSWIN = Request(kToDevice, 10, sizeof(video_window));

constexpr int VIDEO_PALETTE_GREY = 1;
constexpr int VIDEO_PALETTE_RGB565 = 3;
constexpr int VIDEO_PALETTE_RGB24 = 4;
constexpr int VIDEO_PALETTE_RGB32 = 5;

static_assert(offsetof(video_capability, type) == 32 && offsetof(video_capability, minheight) == 56);
static_assert(offsetof(video_window, width) == 8 && offsetof(video_window, flags) == 20 &&
              offsetof(video_window, clips) == 24);
static_assert(offsetof(video_picture, depth) == 10 && offsetof(video_picture, palette) == 12);
#if defined(__arm__)
// The handheld.
static_assert(sizeof(video_capability) == 60 && sizeof(video_window) == 32 && sizeof(video_picture) == 16);
static_assert(offsetof(video_window, clipcount) == 28);
static_assert(VIDIOCGCAP == 0x803C7601 && VIDIOCGWIN == 0x80207609 && VIDIOCSWIN == 0x4020760A &&
              VIDIOCGPICT == 0x80107606 && VIDIOCSPICT == 0x40107607);
#elif defined(__x86_64__)
// A desktop: the records in the native layout.
static_assert(sizeof(video_capability) == 60 && sizeof(video_window) == 40 && sizeof(video_picture) == 14);
static_assert(offsetof(video_window, clipcount) == 32);
static_assert(VIDIOCGCAP == 0x803C7601 && VIDIOCGWIN == 0x80287609 && VIDIOCSWIN == 0x4028760A &&
              VIDIOCGPICT == 0x800E7606 && VIDIOCSPICT == 0x400E7607);
#endif

}  // namespace sim::v4l1
