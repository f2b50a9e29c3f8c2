// Loading and unloading tavix beside the host driver, as the kernel's module loader
// does it: the module's own init_module registers its records, and its cleanup_module
// unregisters them.
#pragma once

#include <string>

namespace host {

// A module's kernel entry points.
struct ModuleEntries {
    int (*init)();
    void (*cleanup)();
};

// The module file the build made: a shared object whose kernel and host imports stay
// unresolved until it is loaded into a process that exports them.
std::string DefaultModulePath();

// Loads the module file, binds its imports to this process's kernel and host stand-ins,
// gives it a fresh kernel record and runs its init_module. Returns the load result:
// 0 when loaded; init_module's own failure (the module is then unloaded again);
// -ENOEXEC when the file cannot be loaded (LoadError says why); -EEXIST when a module
// is loaded already.
int LoadModule(const std::string& path = DefaultModulePath());

// The same for a module linked into this process, for tests that look inside it.
int LoadModule(ModuleEntries entries);

// Runs cleanup_module and unloads the module. Refused with -EBUSY while its use count
// is above zero, as the kernel refuses to unload a module in use; -ENOENT when no
// module is loaded.
int UnloadModule();

// The address of a symbol of the loaded module file, as the kernel finds a module's
// symbols; null when no file is loaded or it has no such symbol.
const void* ModuleSymbol(const std::string& name);

// Why the last load of a file failed.
std::string LoadError();

}  // namespace host
