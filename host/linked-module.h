// The module linked into the test program itself, so that tests can look at its
// module-wide tables; it is loaded through its own entry points all the same.
#pragma once

#include "module-loader.h"
#include "tavix-records.h"

namespace host {

inline int LoadLinkedModule() { return LoadModule(ModuleEntries{init_module, cleanup_module}); }

}  // namespace host
