// Renaming files on the card. A card may lack what a program relies on: a kernel
// without renameat2, a file system that cannot promise not to replace, or a card that
// fails as its folder is written (ORVEL_SIM_RENAME).
#include <cerrno>

#include "config.h"
#include "log.h"
#include "real.h"
#include "rename_faults.h"

namespace {

// The kernel's flag for a rename that must not replace the target (RENAME_NOREPLACE).
constexpr unsigned kNoReplace = 1;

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
    const int refused = sim::RenameRefusal(false, 0);
    return refused != 0 ? Refused(refused) : sim::real::rename(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    const int refused = sim::RenameRefusal(false, 0);
    return refused != 0 ? Refused(refused) : sim::real::renameat(fromDir, from, toDir, to);
}

__attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir, const char* to,
                                                     unsigned flags)
{
    const int refused = sim::RenameRefusal(true, flags);
    return refused != 0 ? Refused(refused) : sim::real::renameat2(fromDir, from, toDir, to, flags);
}

}  // extern "C"
