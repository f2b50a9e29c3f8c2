// The interface between the tavix module and the host webcam driver: the record
// that describes one camera type's decompressor, the geometry record and the
// output layouts of a frame decode. The host driver includes this header too.
#pragma once

#include "tavix-types.h"

// A pair of signed 32-bit integers passed by pointer: a size (x wide, y high)
// or a position (column x, line y).
struct tavi_coord {
    s32 x;
    s32 y;
};

extern "C" {

// Per-camera set-up: fills the host-allocated work table of table_size bytes.
// Opal keeps camera_param; Jade and Onyx read mode_bytes[2].
using tavi_init_fn = void (*)(s32 type, s32 camera_param, const u8* mode_bytes, void* camera_table);
using tavi_exit_fn = void (*)();
// Decodes one compressed frame, band by band (4 lines each, bandlength bytes apart in
// src), into dst in the layout that flags selects. Null src, dst or camera_table: no effect.
using tavi_decompress_fn = void (*)(const tavi_coord* image, const tavi_coord* view,
                                    const tavi_coord* offset, const u8* src, u8* dst, s32 flags,
                                    void* camera_table, s32 bandlength);
using tavi_use_fn = void (*)();

// One camera type's decompressor. Nine words; the host relies on this layout.
struct tavi_decompressor {
    s32 type;
    s32 table_size;
    tavi_init_fn init;
    tavi_exit_fn exit;
    tavi_decompress_fn decompress;
    tavi_use_fn lock;    // takes a use reference on the module
    tavi_use_fn unlock;  // drops it
    void* host_link[2];  // the host's book-keeping; zero in the module, never touched by it
};

// What the host driver exports to the module: the interface version it expects, and
// the calls that add a record to its set and remove the record of a camera type.
extern int tavi_decompressor_version;
int tavi_register_decompressor(tavi_decompressor* record);
int tavi_unregister_decompressor(int type);

}  // extern "C"

// The host and the module lay these out alike in the EABI and in the handheld kernel's
// old ABI, which pads every structure to a multiple of 4 bytes: each holds only words.
static_assert(sizeof(tavi_coord) == 8 && __builtin_offsetof(tavi_coord, y) == 4);
static_assert(sizeof(void*) != 4 || sizeof(tavi_decompressor) == 9 * sizeof(void*),
              "the record is nine words on the handheld");
static_assert(sizeof(void*) != 4 || __builtin_offsetof(tavi_decompressor, host_link) == 7 * 4);

// Output layouts, chosen by the decompress flags.
//  - raw Bayer (bit 3; Jade and Onyx only, tested before bit 0): one byte per pixel,
//    lines of view.x bytes.
//  - planar YUV 4:2:0 (bit 0): a view.x*view.y Y plane, then a U plane and a V plane of
//    view.x*view.y/4 bytes each with lines of view.x/2.
//  - interleaved (bits 0 and 3 clear): 12 bits per pixel, lines of 3*view.x/2 bytes made
//    of 6-byte groups of 4 luma and 2 chroma samples; the chroma pairs of a band's lines 0
//    and 2 are U, those of lines 1 and 3 are V.
inline constexpr s32 TAVI_FLAG_PLANAR = 1;
inline constexpr s32 TAVI_FLAG_BAYER = 8;
