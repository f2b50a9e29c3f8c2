// The module's glue: its records, loading and unloading, its use counting and its
// information strings.
#include "tavix-kernel.h"
#include "tavix-records.h"
#include "tavi-jade.h"
#include "tavi-opal.h"

TAVIX_MODINFO(kernel_version, "2.4.25");
TAVIX_MODINFO(description, "Tavi webcam decompressor routines");
TAVIX_MODINFO(author, "The Orvel camera suite developers");
TAVIX_MODINFO(license, "Proprietary");
TAVIX_EXPORT_NO_SYMBOLS;

namespace {

// Every record takes and drops its use reference through the module's use count.
constexpr tavi_decompressor Record(s32 type, s32 table_size, tavi_init_fn init, tavi_exit_fn exit,
                                   tavi_decompress_fn decompress)
{
    return {type, table_size, init, exit, decompress, lock_tavix, unlock_tavix, {nullptr, nullptr}};
}

}  // namespace

extern "C" {

constinit tavi_decompressor Opal[2] = {
    Record(645, opal::TableSize, tavix_init_decompress_Opal, tavix_exit_decompress_Opal, tavix_decompress_Opal),
    Record(646, opal::TableSize, tavix_init_decompress_Opal, tavix_exit_decompress_Opal, tavix_decompress_Opal),
};

constinit tavi_decompressor Jade[3] = {
    Record(675, jade::TableSize, tavix_init_decompress_Jade, tavix_exit_decompress_Jade, tavix_decompress_Jade),
    Record(680, jade::TableSize, tavix_init_decompress_Jade, tavix_exit_decompress_Jade, tavix_decompress_Jade),
    Record(690, jade::TableSize, tavix_init_decompress_Jade, tavix_exit_decompress_Jade, tavix_decompress_Jade),
};

constinit tavi_decompressor Onyx[4] = {
    Record(720, jade::TableSize, tavix_init_decompress_Onyx, tavix_exit_decompress_Onyx, tavix_decompress_Onyx),
    Record(730, jade::TableSize, tavix_init_decompress_Onyx, tavix_exit_decompress_Onyx, tavix_decompress_Onyx),
    Record(740, jade::TableSize, tavix_init_decompress_Onyx, tavix_exit_decompress_Onyx, tavix_decompress_Onyx),
    Record(750, jade::TableSize, tavix_init_decompress_Onyx, tavix_exit_decompress_Onyx, tavix_decompress_Onyx),
};

}  // extern "C"

namespace {

// Every record, in the order the module registers and unregisters them.
template <usize N>
constexpr usize Count(const tavi_decompressor (&)[N])
{
    return N;
}

struct RecordGroup {
    tavi_decompressor* records;
    usize count;
};

constinit const RecordGroup Families[] = {
    {Opal, Count(Opal)},
    {Jade, Count(Jade)},
    {Onyx, Count(Onyx)},
};

}  // namespace

extern "C" {

// Logged on every load attempt, before the version check.
int usb_tavix_init()
{
    printk("<6>tavi Tavi webcam decompressor routines version %d.%d-BETA-2\n", TaviInterfaceVersion, 0);
    printk("<6>tavi Supports all cameras supported by the main module (tavi).\n");
    if (tavi_decompressor_version != TaviInterfaceVersion) {
        printk("<3>tavi Version mismatch! These decompression routines are version %d.*, while the\n"
               "main module expects version %d.*. Please consult the Tavi webcam Linux\n"
               "driver page for the correct version and downloads.\n",
               TaviInterfaceVersion, tavi_decompressor_version);
        return -22;  // -EINVAL: nothing registered, the module is not loaded
    }
    // A failed registration is the host's to report.
    for (const RecordGroup& family : Families)
        for (usize i = 0; i < family.count; ++i)
            tavi_register_decompressor(&family.records[i]);
    return 0;
}

void usb_tavix_exit()
{
    for (const RecordGroup& family : Families)
        for (usize i = 0; i < family.count; ++i)
            tavi_unregister_decompressor(family.records[i].type);
    printk("<6>tavi Tavi webcam decompressor routines removed.\n");
}

int init_module() __attribute__((alias("usb_tavix_init")));
void cleanup_module() __attribute__((alias("usb_tavix_exit")));

// The count changes with interrupts masked so that an interrupt on the one processor
// never sees it half updated; the flags tell the kernel the module has been used.
void lock_tavix()
{
    const unsigned long irq = kernel_irq_save();
    ++__this_module.usecount;
    kernel_irq_restore(irq);
    __this_module.flags |= MOD_VISITED | MOD_USED_ONCE;
}

void unlock_tavix()
{
    const unsigned long irq = kernel_irq_save();
    --__this_module.usecount;
    kernel_irq_restore(irq);
    __this_module.flags |= MOD_VISITED;
}

}  // extern "C"
