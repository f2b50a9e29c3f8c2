// The quantizer shifts of the Jade and Onyx families, indexed [compression index]
// [pass][quantizer level][block type]. A word packs six 3-bit shifts, one per group of
// zigzag positions; in octal its digits, most significant first, are the shifts of
// positions 1-2, 3-5, 6-9, 10-12, 13-14 and 15. Defined in tavi-jade-rom.cpp.
#pragma once

#include "tavix-types.h"

constexpr s32 JadeCompressionIndexes = 16;
constexpr s32 OnyxCompressionIndexes = 8;

extern "C" {
extern const u32 JadeRomTable[JadeCompressionIndexes][2][16][8];
extern const u32 OnyxRomTable[OnyxCompressionIndexes][2][16][8];
}
