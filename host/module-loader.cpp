#include "module-loader.h"

#include <cerrno>

#include "host-driver.h"
#include "kernel.h"
#include "tavix-records.h"

namespace host {

// The module has no load entry of its own yet, so the loader registers its records.
int LoadModule()
{
    kernel::ResetModuleRecord();
    for (tavi_decompressor& record : Opal)
        tavi_register_decompressor(&record);
    return 0;
}

int UnloadModule()
{
    if (__this_module.usecount > 0)
        return -EBUSY;
    for (const tavi_decompressor& record : Opal)
        tavi_unregister_decompressor(record.type);
    return 0;
}

}  // namespace host
