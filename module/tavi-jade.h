// The Jade family (camera types 675, 680, 690) and the Onyx family (720, 730, 740,
// 750): one compression scheme, one per-camera decoding table, one code path.
#pragma once

#include "tavi-decompressor.h"

extern "C" {
// Builds the camera's jade_table from its type and mode byte (mode_bytes[2]). Types
// outside the two families leave the table untouched.
void tavi_init_decompress_common(s32 type, const u8* mode_bytes, void* camera_table);

void tavix_init_decompress_Jade(s32 type, s32 camera_param, const u8* mode_bytes, void* camera_table);
void tavix_init_decompress_Onyx(s32 type, s32 camera_param, const u8* mode_bytes, void* camera_table);
void tavix_exit_decompress_Jade();
void tavix_exit_decompress_Onyx();
void tavix_decompress_Jade(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                           const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength);
void tavix_decompress_Onyx(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                           const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength);
}

// Decoding of an escaped coefficient at one (pass, level, block type, zigzag position):
// two bytes, indexed by the names below. An array, not a structure: the handheld
// kernel's ABI rounds every structure's size up to a multiple of 4 bytes.
using jade_escape = u8[2];
inline constexpr usize escBits = 0;   // magnitude bits
inline constexpr usize escShift = 1;  // the position's shift g

// The per-camera table: every multiplication the decoders would need, done at set-up.
// Indexes: pass p (0 luma or green, 1 chroma or red and blue), quantizer level q,
// block type B, level-code index v, zigzag position m.
struct jade_table {
    u8 padBits;     // 8 - dcBits
    u8 scaleShift;  // 7 + dcBits: accumulator to sample
    u8 dcBits;      // 6, 7 or 8
    u8 dcMask;      // 2^dcBits - 1
    u8 levelTable[2][16][8][8][16];       // [p][q][B][v][m]: the mulTable row of a level code
    jade_escape escapeTable[2][16][8][16];  // [p][q][B][m]
    s32 mulTable[256][12];                // row i: (i - 128) times each basis product
    s8 signMagTable[8][256];              // [width][bits]: the value of a sign-magnitude field
    s32 dcTable[256];                     // start of a block with AC coefficients
    s32 dcFlatTable[256];                 // every accumulator of a flat block
};

static_assert(sizeof(jade_escape) == 2);
static_assert(sizeof(jade_table) == 57348);
static_assert(__builtin_offsetof(jade_table, padBits) == 0);
static_assert(__builtin_offsetof(jade_table, scaleShift) == 1);
static_assert(__builtin_offsetof(jade_table, dcBits) == 2);
static_assert(__builtin_offsetof(jade_table, dcMask) == 3);
static_assert(__builtin_offsetof(jade_table, levelTable) == 4);
static_assert(__builtin_offsetof(jade_table, escapeTable) == 32772);
static_assert(__builtin_offsetof(jade_table, mulTable) == 40964);
static_assert(__builtin_offsetof(jade_table, signMagTable) == 53252);
static_assert(__builtin_offsetof(jade_table, dcTable) == 55300);
static_assert(__builtin_offsetof(jade_table, dcFlatTable) == 56324);

namespace jade {

// What the Jade and Onyx records announce to the host.
constexpr s32 TableSize = 60000;
static_assert(sizeof(jade_table) <= TableSize);

// Decodes one band into planar (flags bit 0 set) or interleaved YUV 4:2:0. In the
// interleaved layout u and v are not used. The reader never goes past bandlength
// bytes from src: beyond them it reads zero bits.
void DecompressBandYuv(const jade_table* table, const u8* src, u8* y, u8* u, u8* v, s32 width,
                       s32 view_width, s32 flags, s32 bandlength);
// Decodes one band into four rows of a raw Bayer mosaic, view_width bytes apart.
void DecompressBandBayer(const jade_table* table, const u8* src, u8* dst, s32 width, s32 view_width,
                         s32 bandlength);

}  // namespace jade
