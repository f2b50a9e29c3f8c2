#include "rename_without_replacing.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's renameat2 promises not to replace. It is reached through the generic
// system call entry, so that the program needs no C library that wraps it (glibc
// does since 2.28; the handheld's C library does not). A kernel without the call,
// such as the handheld's 2.4, answers ENOSYS.
#if defined(SYS_renameat2)
constexpr long kRenameAt2 = SYS_renameat2;
#elif defined(__arm__) && defined(__ARM_EABI__)
constexpr long kRenameAt2 = 382;
#elif defined(__arm__)
constexpr long kRenameAt2 = 0x900000 + 382;  // the old ABI numbers its calls from 0x900000
#else
constexpr long kRenameAt2 = -1;  // no such call: the look and the rename below
#endif
// RENAME_NOREPLACE, the kernel's flag.
constexpr long kNoReplace = 1;
// The call's arguments go as the words the system call entry reads.
constexpr long kCurrentFolder = AT_FDCWD;

}  // namespace

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (syscall(kRenameAt2, kCurrentFolder, from.c_str(), kCurrentFolder, to.c_str(), kNoReplace) == 0)
        return true;
    // A kernel without the call, or a file system that cannot promise it (it answers
    // EINVAL): look, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}
