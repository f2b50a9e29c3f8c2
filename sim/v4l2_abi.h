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
constexpr std::uint32_t kCapExtPixFormat = 0x00200000;  // the pix_format's fields past priv are meaningful
constexpr std::uint32_t kCapDeviceCaps = 0x80000000;
constexpr std::uint32_t kPixFormatPrivMagic = 0xFEEDCAFE;  // priv's value when they are
constexpr std::uint32_t kInputTypeCamera = 2;
constexpr std::uint32_t kFrameSizeStepwise = 3;
constexpr std::uint32_t kControlTypeInteger = 1;
constexpr std::uint32_t kControlTypeClass = 6;
constexpr std::uint32_t kControlNext = 0x80000000;          // asks the query for the next control after the id
constexpr std::uint32_t kControlNextCompound = 0x40000000;  // the same, for compound controls
constexpr std::uint32_t kControlFlagReadOnly = 0x0004, kControlFlagWriteOnly = 0x0040;
constexpr std::uint32_t kControlClassUser = 0x00980000;  // the class of the user controls, which the class control heads
constexpr std::uint32_t kControlUserClass = 0x00980001;
constexpr std::uint32_t kControlBrightness = 0x00980900;
constexpr std::uint32_t kEventAll = 0, kEventControl = 3;
constexpr std::uint32_t kEventSendInitial = 1, kEventAllowFeedback = 2;  // subscription flags
constexpr std::uint32_t kEventChangedValue = 1;
constexpr std::uint32_t kWhichCurrent = 0, kWhichDefault = 0x0F000000, kWhichRequest = 0x0F010000;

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

struct query_ext_ctrl {
    std::uint32_t id;
    std::uint32_t type;
    std::uint8_t name[32];
    std::int64_t minimum;
    std::int64_t maximum;
    std::uint64_t step;
    std::int64_t default_value;
    std::uint32_t flags;
    std::uint32_t elem_size;
    std::uint32_t elems;
    std::uint32_t nr_of_dims;
    std::uint32_t dims[4];
    std::uint32_t reserved[32];
};

struct __attribute__((packed)) ext_control {
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t reserved2[1];
    union {
        std::int32_t value;
        std::int64_t value64;
        void* ptr;
    };
};

struct ext_controls {
    std::uint32_t which;  // a class, or kWhichCurrent, kWhichDefault, kWhichRequest
    std::uint32_t count;
    std::uint32_t error_idx;
    std::int32_t request_fd;
    std::uint32_t reserved[1];
    ext_control* controls;
};

static_assert(sizeof(capability) == 104 && offsetof(capability, capabilities) == 84);
static_assert(sizeof(pix_format) == 48 && offsetof(pix_format, sizeimage) == 20);
static_assert(sizeof(format) == 208 && offsetof(format, fmt) == 8);
static_assert(sizeof(fmtdesc) == 64 && offsetof(fmtdesc, pixelformat) == 44);
static_assert(sizeof(frmsizeenum) == 44 && offsetof(frmsizeenum, min_height) == 24);
static_assert(sizeof(input) == 80 && offsetof(input, std) == 48);
static_assert(sizeof(queryctrl) == 68 && offsetof(queryctrl, default_value) == 52);
struct event_ctrl {
    std::uint32_t changes;
    std::uint32_t type;
    union {
        std::int32_t value;
        std::int64_t value64;
    };
    std::uint32_t flags;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t step;
    std::int32_t default_value;
};

struct event {
    std::uint32_t type;
    union {
        event_ctrl ctrl;
        std::uint8_t data[64];
    } u;
    std::uint32_t pending;
    std::uint32_t sequence;
    struct {
        std::int64_t tv_sec;
        std::int64_t tv_nsec;
    } timestamp;
    std::uint32_t id;
    std::uint32_t reserved[8];
};

struct event_subscription {
    std::uint32_t type;
    std::uint32_t id;
    std::uint32_t flags;
    std::uint32_t reserved[5];
};

static_assert(sizeof(control) == 8);
static_assert(sizeof(event_ctrl) == 40 && sizeof(event) == 136 && offsetof(event, u) == 8 && offsetof(event, id) == 96);
static_assert(sizeof(event_subscription) == 32);
static_assert(sizeof(query_ext_ctrl) == 232 && offsetof(query_ext_ctrl, flags) == 72);
// The list of extended controls holds a pointer: its size, and so its
// requests' codes, are the 64-bit kernel's here and the 32-bit one's on ARM.
static_assert(sizeof(ext_control) == 20);
static_assert(sizeof(void*) != 8 || (sizeof(ext_controls) == 32 && offsetof(ext_controls, controls) == 24));
static_assert(sizeof(void*) != 4 || (sizeof(ext_controls) == 24 && offsetof(ext_controls, controls) == 20));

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
constexpr std::uint32_t kGetExtControls = Request(kReadWrite, 71, sizeof(ext_controls));
constexpr std::uint32_t kSetExtControls = Request(kReadWrite, 72, sizeof(ext_controls));
constexpr std::uint32_t kTryExtControls = Request(kReadWrite, 73, sizeof(ext_controls));
constexpr std::uint32_t kQueryExtControl = Request(kReadWrite, 103, sizeof(query_ext_ctrl));
constexpr std::uint32_t kDequeueEvent = Request(kRead, 89, sizeof(event));
constexpr std::uint32_t kSubscribeEvent = Request(kWrite, 90, sizeof(event_subscription));
constexpr std::uint32_t kUnsubscribeEvent = Request(kWrite, 91, sizeof(event_subscription));
constexpr std::uint32_t kGetPriority = Request(kRead, 67, sizeof(std::uint32_t));
constexpr std::uint32_t kSetPriority = Request(kWrite, 68, sizeof(std::uint32_t));

// Priorities of an open: background, interactive (each open's own at first), record.
constexpr std::uint32_t kPriorityBackground = 1, kPriorityInteractive = 2, kPriorityRecord = 3;

// Checked against the codes as the kernel's encoding gives them.
static_assert(kQueryCap == 0x80685600 && kGetFormat == 0xC0D05604 && kSetFormat == 0xC0D05605);
static_assert(kGetExtControls == (sizeof(void*) == 8 ? 0xC0205647 : 0xC0185647) && kQueryExtControl == 0xC0E85667);
static_assert(kDequeueEvent == 0x80885659 && kSubscribeEvent == 0x4020565A && kUnsubscribeEvent == 0x4020565B);
static_assert(kGetPriority == 0x80045643 && kSetPriority == 0x40045644);
static_assert(kQueryControl == 0xC0445624 && kSetControl == 0xC008561C && kEnumFrameSizes == 0xC02C564A);

}  // namespace sim::v4l2
