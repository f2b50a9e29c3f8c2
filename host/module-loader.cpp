/*
 * Tracks at most one loaded module, either from a shared object or linked into the process,
 * together with its entry points. Both forms of LoadModule end in Start. Start refuses a second
 * module, gives the new one a fresh kernel record, runs init and keeps the module only when init
 * returns 0. UnloadModule runs cleanup and then closes the file.
 */
#include "module-loader.h"

#include <dlfcn.h>

#include <cerrno>
#include <optional>

#include "kernel.h"

namespace host {
namespace {

struct Loaded {
    void* file;  // null for a module linked into the process
    ModuleEntries entries;
};

std::optional<Loaded> loaded;
std::string load_error;

int Start(void* file, ModuleEntries entries)
{
    // Only the new handle is closed; the module already loaded stays as it is.
    if (loaded) {
        if (file)
            dlclose(file);
        return -EEXIST;
    }
    // Fresh before init, so a use count left over from an earlier module does not carry into this
    // one.
    kernel::ResetModuleRecord();
    const int result = entries.init();
    // On failure the module is not kept and cleanup is not run.
    if (result != 0) {
        if (file)
            dlclose(file);
        return result;
    }
    loaded = Loaded{file, entries};
    return 0;
}

}  // namespace

std::string DefaultModulePath() { return TAVIX_MODULE_PATH; }

int LoadModule(const std::string& path)
{
    // Every import is bound now, as the kernel's loader does, so a missing symbol fails the load.
    void* file = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!file) {
        // load_error is never cleared on success, so it holds the last failure.
        load_error = dlerror();
        return -ENOEXEC;
    }
    const auto init = reinterpret_cast<int (*)()>(dlsym(file, "init_module"));
    const auto cleanup = reinterpret_cast<void (*)()>(dlsym(file, "cleanup_module"));
    if (!init || !cleanup) {
        load_error = path + " has no init_module or cleanup_module";
        dlclose(file);
        return -ENOEXEC;
    }
    return Start(file, {init, cleanup});
}

int LoadModule(ModuleEntries entries) { return Start(nullptr, entries); }

int UnloadModule()
{
    if (!loaded)
        return -ENOENT;
    // Checked before cleanup, so a refused unload leaves the module fully loaded.
    if (__this_module.usecount > 0)
        return -EBUSY;
    loaded->entries.cleanup();
    if (loaded->file)
        dlclose(loaded->file);
    loaded.reset();
    return 0;
}

const void* ModuleSymbol(const std::string& name)
{
    // A module linked into the process has no file, so this gives null.
    return loaded && loaded->file ? dlsym(loaded->file, name.c_str()) : nullptr;
}

std::string LoadError() { return load_error; }

}  // namespace host
