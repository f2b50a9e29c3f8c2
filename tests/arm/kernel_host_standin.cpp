// What the kernel and the host driver export to the module, in the freestanding ARM
// program: printk (to standard error, with %d and %s), the module's kernel record,
// the interface version and the record registration.
#include "kernel_host_standin.h"

#include "freestanding.h"
#include "tavix-kernel.h"

namespace {

constexpr s32 MaxRecords = 16;
tavi_decompressor* registered[MaxRecords];
s32 registeredCount = 0;
bool quiet = false;

}  // namespace

extern "C" {

module __this_module = {sizeof(module), nullptr, "tavix", 0, 0, 0};
int tavi_decompressor_version = 9;

int printk(const char* format, ...)
{
    if (quiet)
        return 0;
    __builtin_va_list arguments;
    __builtin_va_start(arguments, format);
    char piece[2] = {0, 0};
    for (const char* at = format; *at; ++at) {
        if (at[0] == '%' && at[1] == 'd') {
            char digits[12];
            freestanding::PrintError(freestanding::Decimal(__builtin_va_arg(arguments, int), digits));
            ++at;
        } else if (at[0] == '%' && at[1] == 's') {
            freestanding::PrintError(__builtin_va_arg(arguments, const char*));
            ++at;
        } else {
            piece[0] = *at;
            freestanding::PrintError(piece);
        }
    }
    __builtin_va_end(arguments);
    return 0;
}

int tavi_register_decompressor(tavi_decompressor* record)
{
    if (registeredCount == MaxRecords || standin::FindRecord(record->type))
        return -16;  // -EBUSY
    registered[registeredCount++] = record;
    return 0;
}

int tavi_unregister_decompressor(int type)
{
    for (s32 i = 0; i < registeredCount; ++i)
        if (registered[i]->type == type) {
            registered[i] = registered[--registeredCount];
            return 0;
        }
    return -2;  // -ENOENT
}

}  // extern "C"

namespace standin {

const tavi_decompressor* FindRecord(s32 type)
{
    for (s32 i = 0; i < registeredCount; ++i)
        if (registered[i]->type == type)
            return registered[i];
    return nullptr;
}

s32 RegisteredCount() { return registeredCount; }

void SetQuiet(bool on) { quiet = on; }

}  // namespace standin
