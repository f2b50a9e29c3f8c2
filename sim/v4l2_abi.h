// The Video4Linux 2 records and requests the virtual camera serves when it
// presents itself as a V4L2 device: the simulator's own definitions of the
// kernel's interface (x86-64 layout), pinned below by size and offset, so that
// a mistake here shows against a client's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::v4l2 {

constexpr std::uint32_t FourCc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

// The kernel's ioctl number layout: direction in bits 30-31 (1 write, 2 read),
// record size in bits 16-29, type 'V' in bits 8-15, number in bits 0-7.
constexpr std::uint32_t Request(std::uint32_t direction, std::uint32_t number, std::size_t size)
{
    return direction << 30 | std::uint32_t(size) << 16 | std::uint32_t('V') << 8 | number;
}
constexpr std::uint32_t kRead = 2, kWrite = 1, kReadWrite = 3;

constexpr std::uint32_t kBufferTypeCapture = 1;
constexpr std::uint32_t kFieldNone = 1;
constexpr std::uint32_t kColourspaceSrgb = 8;
constexpr std::uint32_t kCapVideoCapture = 0x00000001;
constexpr std::uint32_t kCapReadWrite = 0x01000000;
constexpr std::uint32_t kCapDeviceCaps = 0x80000000;
constexpr std::uint32_t kInputTypeCamera = 2;
constexpr std::uint32_t kFrameSizeStepwise = 3;
constexpr std::uint32_t kControlTypeInteger = 1;
constexpr std::uint32_t kControlNext = 0x80000000;  // asks the query for the next control after the id
constexpr std::uint32_t kControlBrightness = 0x00980900;

constexpr std::uint32_t kPixelRgb24 = FourCc('R', 'G', 'B', '3');
constexpr std::uint32_t kPixelBgr24 = FourCc('B', 'G', 'R', '3');
constexpr std::uint32_t kPixelGrey = FourCc('G', 'R', 'E', 'Y');
constexpr std::uint32_t kPixelYuyv = FourCc('Y', 'U', 'Y', 'V');  // Y0 U Y1 V for each two pixels, as webcams send

struct capability {
    std::uint8_t driver[16];
    std::uint8_t card[32];
    std::uint8_t bus_info[32];
    std::uint32_t version;
    std::uint32_t capabilities;
    std::uint32_t device_caps;
    std::uint32_t reserved[3];
};

struct pix_format {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pixelformat;
    std::uint32_t field;
    std::uint32_t bytesperline;
    std::uint32_t sizeimage;
    std::uint32_t colorspace;
    std::uint32_t priv;
    std::uint32_t flags;
    std::uint32_t ycbcr_enc;
    std::uint32_t quantization;
    std::uint32_t xfer_func;
};

// The kernel's union holds records with pointers, so it is 8-aligned: the
// format starts 8 bytes in and the union is 200 bytes.
struct format {
    std::uint32_t type;
    union {
        pix_format pix;
        std::uint8_t raw_data[200];
        std::uint64_t align;
    } fmt;
};

struct fmtdesc {
    std::uint32_t index;
    std::uint32_t type;
    std::uint32_t flags;
    std::uint8_t description[32];
    std::uint32_t pixelformat;
    std::uint32_t mbus_code;
    std::uint32_t reserved[3];
};

struct frmsizeenum {
    std::uint32_t index;
    std::uint32_t pixel_format;
    std::uint32_t type;
    std::uint32_t min_width, max_width, step_width;  // the stepwise form; the discrete one uses the first two
    std::uint32_t min_height, max_height, step_height;
    std::uint32_t reserved[2];
};

struct input {
    std::uint32_t index;
    std::uint8_t name[32];
    std::uint32_t type;
    std::uint32_t audioset;
    std::uint32_t tuner;
    std::uint64_t std;
    std::uint32_t status;
    std::uint32_t capabilities;
    std::uint32_t reserved[3];
};

struct queryctrl {
    std::uint32_t id;
    std::uint32_t type;
    std::uint8_t name[32];
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t step;
    std::int32_t default_value;
    std::uint32_t flags;
    std::uint32_t reserved[2];
};

struct control {
    std::uint32_t id;
    std::int32_t value;
};

static_assert(sizeof(capability) == 104 && offsetof(capability, capabilities) == 84);
static_assert(sizeof(pix_format) == 48 && offsetof(pix_format, sizeimage) == 20);
static_assert(sizeof(format) == 208 && offsetof(format, fmt) == 8);
static_assert(sizeof(fmtdesc) == 64 && offsetof(fmtdesc, pixelformat) == 44);
static_assert(sizeof(frmsizeenum) == 44 && offsetof(frmsizeenum, min_height) == 24);
static_assert(sizeof(input) == 80 && offsetof(input, std) == 48);
static_assert(sizeof(queryctrl) == 68 && offsetof(queryctrl, default_value) == 52);
static_assert(sizeof(control) == 8);

constexpr std::uint32_t kQueryCap = Request(kRead, 0, sizeof(capability));
constexpr std::uint32_t kEnumFormat = Request(kReadWrite, 2, sizeof(fmtdesc));
constexpr std::uint32_t kGetFormat = Request(kReadWrite, 4, sizeof(format));
constexpr std::uint32_t kSetFormat = Request(kReadWrite, 5, sizeof(format));
constexpr std::uint32_t kEnumInput = Request(kReadWrite, 26, sizeof(input));
constexpr std::uint32_t kGetControl = Request(kReadWrite, 27, sizeof(control));
constexpr std::uint32_t kSetControl = Request(kReadWrite, 28, sizeof(control));
constexpr std::uint32_t kQueryControl = Request(kReadWrite, 36, sizeof(queryctrl));
constexpr std::uint32_t kGetInput = Request(kRead, 38, sizeof(int));
constexpr std::uint32_t kSetInput = Request(kReadWrite, 39, sizeof(int));
constexpr std::uint32_t kTryFormat = Request(kReadWrite, 64, sizeof(format));
constexpr std::uint32_t kEnumFrameSizes = Request(kReadWrite, 74, sizeof(frmsizeenum));

// Checked against the codes as the kernel's encoding gives them.
static_assert(kQueryCap == 0x80685600 && kGetFormat == 0xC0D05604 && kSetFormat == 0xC0D05605);
static_assert(kQueryControl == 0xC0445624 && kSetControl == 0xC008561C && kEnumFrameSizes == 0xC02C564A);

}  // namespace sim::v4l2
