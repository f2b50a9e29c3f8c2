// A module object with one fault chosen by a macro, for testing the module object check.
#include "tavix-kernel.h"

#ifndef NO_MODINFO
// Defining NO_MODINFO builds the object without these four info entries.
TAVIX_MODINFO(kernel_version, "2.4.25");
TAVIX_MODINFO(description, "Tavi webcam decompressor routines");
TAVIX_MODINFO(author, "someone");
TAVIX_MODINFO(license, "Proprietary");
#endif

extern "C" int tavi_register_decompressor(void*);

// The entry point calls printk and tavi_register_decompressor, so the object imports both.
extern "C" int init_module()
{
    printk("<6>tavi loaded\n");
    return tavi_register_decompressor(nullptr);
}

#ifdef FOREIGN_IMPORT
extern "C" int foreign_function();
int CallsOut() { return foreign_function(); }
#endif

#ifdef WEAK_SYMBOL
__attribute__((weak)) int Overridable() { return 1; }
#endif

#ifdef COMDAT_GROUP
inline int Shared(int x) { return x + 1; }
int UsesShared(int x) { return Shared(x); }
#endif

#ifdef UNIQUE_SYMBOL
inline int Counter()
{
    // A static inside an inline function must be one shared instance, which GCC emits as a unique
    // global symbol.
    static int count;
    return ++count;
}
int UsesCounter() { return Counter(); }
#endif

#ifdef CONSTRUCTOR
int Compute();
// Initialising a namespace-scope variable with a call needs a dynamic initializer that runs at
// load time.
int computed = Compute();
#endif

#ifdef EABI_HELPER
extern "C" unsigned __aeabi_uidiv(unsigned, unsigned);
unsigned Divides(unsigned a, unsigned b) { return __aeabi_uidiv(a, b); }
#endif

#ifdef ARMV5_INSTRUCTION
int LeadingZeros(unsigned x) { return __builtin_clz(x); }
#endif

#ifdef OVER_BUDGET
// gnu::used keeps this 64 KiB array in the object even though nothing refers to it.
[[gnu::used]] static char large[64 * 1024];
#endif
