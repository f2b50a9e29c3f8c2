// The Opal frame decoder as it was before its speed-up: each coefficient adds its
// whole basis pattern to the sixteen accumulators, and the reader fetches a byte at a
// time. The benchmark runs it beside the module's decoder as the baseline of each
// figure, and the Opal tests check that the two decode the same bytes to the same frame.
#pragma once

#include "tavi-opal.h"

namespace plain {

// As tavix_decompress_Opal, from the module-wide tables that tavix_init_decompress_Opal
// of the linked module library builds. It reads up to 2 bytes past every band's budget,
// also the last band's: the source needs that slack.
void DecompressOpal(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset, const u8* src,
                    u8* dst, s32 flags, opal::CameraTable* table, s32 bandlength);

}  // namespace plain
