// The Jade and Onyx band decoders as they were before their speed work, kept as the
// baseline of the benchmarks and the reference of the exactness tests. Same arguments
// and same output as jade::DecompressBandYuv and jade::DecompressBandBayer.
#pragma once

#include "tavi-jade.h"

namespace plain {

void DecompressBandYuv(const jade_table* table, const u8* src, u8* y, u8* u, u8* v, s32 width,
                       s32 view_width, s32 flags, s32 bandlength);
void DecompressBandBayer(const jade_table* table, const u8* src, u8* dst, s32 width, s32 view_width,
                         s32 bandlength);

// A whole frame, as tavix_decompress_Jade walks it.
void DecompressFrame(const tavi_coord& image, const tavi_coord& view, const tavi_coord& offset, const u8* src,
                     u8* dst, s32 flags, const jade_table* table, s32 bandlength);

}  // namespace plain
