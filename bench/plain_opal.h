// The Opal frame decoder as it was before its speed-up: each coefficient adds its
// whole basis pattern to the sixteen accumulators, and the reader fetches a byte at a
// time. The benchmark runs it beside the module's decoder as the baseline of each
// figure, and the Opal tests check that the two decode the same bytes to the same frame.
#pragma once

#include "tavi-opal.h"

namespace plain {

// Escape decoding of one (level, selector, position): magnitude width and log2 of the step.
struct QuantBits {
    u8 width;
    u8 shift;
    u8 unused[2];
};

// The plain decoder's own tables, which the module's decoder does without; zero until
// BuildOpalTables (or the first decode) builds them.
// multiply[i] holds the six products of the basis weights (178*178, 178*237, 178*98,
// 237*237, 237*98, 98*98) times the coefficient value i - 256.
extern s32 multiply[512][6];
extern s32 valuesDC[512];  // DC start of a block with coefficients
// rs[j][k][m][p]: 3 * (multiply index of multiplier m times the step), the coded level's
// dequantised value folded into a table offset.
extern u16 rs[8][4][8][16];
extern QuantBits qb[8][4][16];

void BuildOpalTables();

// As tavix_decompress_Opal, from its own tables and those that tavix_init_decompress_Opal
// of the linked module library builds (value0coef and table_val). It reads up to 2 bytes
// past every band's budget, also the last band's: the source needs that slack.
void DecompressOpal(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset, const u8* src,
                    u8* dst, s32 flags, opal::CameraTable* table, s32 bandlength);

}  // namespace plain
