// The decompressor records the module hands to the host driver, one per camera
// type, grouped by chip family, and the use counting their lock and unlock do.
#pragma once

#include "tavi-decompressor.h"

extern "C" {
void lock_tavix();
void unlock_tavix();

// The kernel's entry points: aliases of usb_tavix_init and usb_tavix_exit.
int init_module();
void cleanup_module();

// Named after the chip families; the host learns a record's family from these names.
extern tavi_decompressor Opal[2];
extern tavi_decompressor Jade[3];
extern tavi_decompressor Onyx[4];
}

// The decompressor interface version these routines implement; the host must export the same.
inline constexpr s32 TaviInterfaceVersion = 9;
