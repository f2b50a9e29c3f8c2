// The part of the kernel's interface that the module uses: the kernel log, the
// record the kernel keeps for this module, interrupt masking, a flag published
// after its data, and the module information strings.
#pragma once

#include "tavix-types.h"

extern "C" {

// Kernel log; a message starts with its level, "<6>" information or "<3>" error.
int printk(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The kernel's record of a loaded module; the module changes only its use count and flags.
struct module {
    unsigned long size_of_struct;
    module* next;
    const char* name;
    unsigned long size;
    long usecount;
    unsigned long flags;
};

inline constexpr unsigned long MOD_VISITED = 0x08;
inline constexpr unsigned long MOD_USED_ONCE = 0x10;

extern module __this_module;

}  // extern "C"

// Interrupt masking on a single processor: the previous state comes back from the save
// and goes into the restore. In the handheld's kernel this is the processor's status
// register; elsewhere the kernel stand-in provides the two calls.
#if defined(TAVIX_FREESTANDING) && defined(__arm__)
inline unsigned long kernel_irq_save()
{
    unsigned long flags;
    unsigned long masked;
    asm volatile("mrs %0, cpsr\n\torr %1, %0, #128\n\tmsr cpsr_c, %1"
                 : "=r"(flags), "=r"(masked)
                 :
                 : "memory", "cc");
    return flags;
}
inline void kernel_irq_restore(unsigned long flags)
{
    asm volatile("msr cpsr_c, %0" : : "r"(flags) : "memory", "cc");
}
#else
extern "C" unsigned long kernel_irq_save();
extern "C" void kernel_irq_restore(unsigned long flags);
#endif

// A flag published after the data it guards, and read before that data: whoever sees
// the flag set also sees everything its writer stored before setting it. ARM before
// version 6 has neither several processors nor a barrier instruction and keeps its
// stores in order, so there only the compiler must not move memory accesses across
// the flag; elsewhere the processor's release and acquire orderings.
#if defined(__arm__) && __ARM_ARCH < 6
inline u32 kernel_load_acquire(const u32* flag)
{
    const u32 value = *static_cast<const volatile u32*>(flag);
    asm volatile("" : : : "memory");
    return value;
}
inline void kernel_store_release(u32* flag, u32 value)
{
    asm volatile("" : : : "memory");
    *static_cast<volatile u32*>(flag) = value;
}
#else
inline u32 kernel_load_acquire(const u32* flag) { return __atomic_load_n(flag, __ATOMIC_ACQUIRE); }
inline void kernel_store_release(u32* flag, u32 value) { __atomic_store_n(flag, value, __ATOMIC_RELEASE); }
#endif

// Module information: "key=value" strings in the object's .modinfo section, where the
// kernel's loader looks for them.
#define TAVIX_MODINFO_CAT2(a, b) a##b
#define TAVIX_MODINFO_CAT(a, b) TAVIX_MODINFO_CAT2(a, b)
#define TAVIX_MODINFO(key, value)                                                      \
    [[gnu::section(".modinfo"), gnu::used]] static const char TAVIX_MODINFO_CAT(     \
        modinfo_##key##_, __LINE__)[] = #key "=" value

// A module that exports nothing to the kernel still carries an empty symbol export
// table, so that the loader does not take all its global symbols as exported.
#define TAVIX_EXPORT_NO_SYMBOLS __asm__(".section __ksymtab,\"a\"\n\t.previous")
