// Renaming files on the card. A card may lack what a program relies on: a kernel
// without renameat2, a file system that cannot promise not to replace, or a card that
// fails as its folder is written (ORVEL_SIM_RENAME).
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>

#include "config.h"
#include "log.h"
#include "rename_faults.h"

namespace {

// The kernel's flag for a rename that must not replace the target (RENAME_NOREPLACE).
constexpr unsigned kNoReplace = 1;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

const char* ErrorName(int error)
{
    return error == EIO ? "EIO" : error == EINVAL ? "EINVAL" : "ENOSYS";
}

int Refused(int error)
{
    errno = error;
    return -1;
}

}  // namespace

namespace sim {

int RenameRefusal(bool renameat2, unsigned flags)
{
    int error = 0;
    switch (ReadRenameFault()) {
    case RenameFault::None:
        break;
    case RenameFault::NoNoReplace:
        error = renameat2 && (flags & kNoReplace) != 0 ? EINVAL : 0;
        break;
    case RenameFault::NoRenameat2:
        error = renameat2 ? ENOSYS : 0;
        break;
    case RenameFault::Fail:
        error = EIO;
        break;
    }
    if (error != 0)
        Log("sd", "%s refused: %s", renameat2 ? "renameat2" : "rename", ErrorName(error));
    return error;
}

}  // namespace sim

extern "C" {

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    const int refused = sim::RenameRefusal(false, 0);
    return refused != 0 ? Refused(refused) : next(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int refused = sim::RenameRefusal(false, 0);
    return refused != 0 ? Refused(refused) : next(fromDir, from, toDir, to);
}

// A C library older than the call has none to pass it on to: the kernel's answer then.
__attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir, const char* to,
                                                     unsigned flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int refused = sim::RenameRefusal(true, flags);
    if (refused != 0)
        return Refused(refused);
    return next != nullptr ? next(fromDir, from, toDir, to, flags) : Refused(ENOSYS);
}

}  // extern "C"
