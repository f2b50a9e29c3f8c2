// The decompressor records the module hands to the host driver, one per camera
// type, grouped by chip family, and the use counting their lock and unlock do.
#pragma once

#include "tavi-decompressor.h"

extern "C" {
void lock_tavix();
void unlock_tavix();
}

extern tavi_decompressor Opal[2];
