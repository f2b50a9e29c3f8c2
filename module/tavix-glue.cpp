// The module's glue: its records, its use counting and its information strings.
#include "tavix-kernel.h"
#include "tavix-records.h"
#include "tavi-opal.h"

TAVIX_MODINFO(kernel_version, "2.4.25");
TAVIX_MODINFO(description, "Tavi webcam decompressor routines");
TAVIX_MODINFO(author, "The Orvel camera suite developers");
TAVIX_MODINFO(license, "Proprietary");

constinit tavi_decompressor Opal[2] = {
    {645, opal::TableSize, tavix_init_decompress_Opal, tavix_exit_decompress_Opal, tavix_decompress_Opal,
     lock_tavix, unlock_tavix, {nullptr, nullptr}},
    {646, opal::TableSize, tavix_init_decompress_Opal, tavix_exit_decompress_Opal, tavix_decompress_Opal,
     lock_tavix, unlock_tavix, {nullptr, nullptr}},
};

// The count changes with interrupts masked so that an interrupt on the one processor
// never sees it half updated; the flags tell the kernel the module has been used.
extern "C" void lock_tavix()
{
    const unsigned long irq = kernel_irq_save();
    ++__this_module.usecount;
    kernel_irq_restore(irq);
    __this_module.flags |= MOD_VISITED | MOD_USED_ONCE;
}

extern "C" void unlock_tavix()
{
    const unsigned long irq = kernel_irq_save();
    --__this_module.usecount;
    kernel_irq_restore(irq);
    __this_module.flags |= MOD_VISITED;
}
