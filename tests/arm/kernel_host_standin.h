// The kernel and host driver as the module's freestanding ARM program stands in for
// them: the records the module registers, by camera type.
#pragma once

#include "tavi-decompressor.h"

namespace standin {

const tavi_decompressor* FindRecord(s32 type);  // null when not registered
s32 RegisteredCount();
void SetQuiet(bool quiet);  // printk prints nothing

}  // namespace standin
