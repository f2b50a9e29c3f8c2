// Loading and unloading tavix beside the host driver, as the kernel's module
// loader does it.
#pragma once

namespace host {

// Gives the module a fresh kernel record and has its decompressors registered.
// Returns the load result: 0 when loaded.
int LoadModule();

// Unregisters the module's decompressors; refused with -EBUSY while its use count is
// above zero, as the kernel refuses to unload a module in use.
int UnloadModule();

}  // namespace host
