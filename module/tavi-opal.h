// The Opal family (camera types 645 and 646): its operations, the layout of its
// per-camera work table and the module-wide decoding tables its first init builds.
#pragma once

#include "tavi-decompressor.h"
#include "tavi-opal-format.h"

extern "C" {
void tavix_init_decompress_Opal(s32 type, s32 camera_param, const u8* mode_bytes, void* camera_table);
void tavix_exit_decompress_Opal();
void tavix_decompress_Opal(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                           const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength);
}

namespace opal {

// The per-camera work table.
struct CameraTable {
    s32 camera_param;
    // Per band, the accumulators of its last V block, kept from frame to frame.
    s32 saved_blocks[SavedBlockSlots][16];
};
static_assert(sizeof(CameraTable) == 4612);
inline constexpr s32 TableSize = 5000;
static_assert(sizeof(CameraTable) <= TableSize);

// Module-wide tables: zero until the first init builds them, read-only afterwards. Only
// what this decoder reads: the plain reference decoder keeps multiply, valuesDC, rs and
// qb for itself.
extern s32 value0coef[512];    // rounded, clamped sample of a DC-only block
extern s32 table_val[9][512];  // [width n][field]: n magnitude bits, then the sign bit
extern u32 InitDone;

// Decodes one band: 4 luma lines of 352 samples and 2 lines each of 176 U and V samples.
// In the interleaved layout u and v are null and the chroma goes between the luma.
// The band number (0-71) picks the saved_blocks slot; the picture width is not used.
// readable: the bytes from src on that lie in the frame (the reader goes no further).
void DecompressBand(CameraTable* table, const u8* src, u8* y, u8* u, u8* v, s32 width,
                    s32 view_width, s32 flags, s32 band, s32 readable);

}  // namespace opal
