// What differs between the handheld (32-bit ARM, soft floating point) and a
// desktop (x86-64), and what the suite's code relies on either way.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture.h"

namespace {

#if defined(__arm__)
static_assert(CHAR_MIN == 0, "plain char is unsigned: a byte above 127 stays positive");
static_assert(sizeof(long) == 4 && sizeof(void*) == 4 && sizeof(std::size_t) == 4);
static_assert(sizeof(std::time_t) == 4, "time_t runs out in 2038 on the handheld");
static_assert(alignof(std::max_align_t) == 8 && alignof(std::uint64_t) == 8 && alignof(double) == 8);
#if !defined(__SOFTFP__) || defined(__ARM_FP)
#error "the handheld has no floating point unit: every float operation is a library call"
#endif
#if defined(__ARM_ARCH_EXT_IDIV__) || defined(__ARM_NEON)
#error "the handheld has neither a divide instruction nor SIMD"
#endif
#elif defined(__x86_64__)
static_assert(CHAR_MIN < 0, "plain char is signed");
static_assert(sizeof(long) == 8 && sizeof(void*) == 8 && sizeof(std::time_t) == 8);
static_assert(alignof(std::max_align_t) == 16);
#endif

// The suite is built with 64-bit file offsets on every machine.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8);

// A picture name's byte above 127 compares the same whatever plain char is:
// the code goes through unsigned char.
TEST(Machine, PlainCharBytesCompareAsUnsigned)
{
    const char name[] = "\xe9t\xe9";
    EXPECT_EQ(static_cast<unsigned char>(name[0]), 0xE9);
    EXPECT_EQ(static_cast<int>(name[0]) < 0, CHAR_MIN < 0);
}

// A file beyond 4 GiB and the folder holding it: with 32-bit offsets fstat and
// readdir fail with EOVERFLOW, and the album would come up empty.
TEST(Machine, FilesBeyond4GiBAreListedAndMeasured)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "big.raw";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    constexpr off_t kSize = (off_t{5} << 30) + 1;
    ASSERT_EQ(pwrite(fd, "x", 1, kSize - 1), 1);  // sparse: takes one block
    struct stat record {};
    ASSERT_EQ(fstat(fd, &record), 0);
    EXPECT_EQ(record.st_size, kSize);
    close(fd);

    DIR* folder = opendir((dir / "").c_str());
    ASSERT_NE(folder, nullptr);
    int found = 0;
    while (const dirent* entry = readdir(folder))
        found += std::string(entry->d_name) == "big.raw";
    closedir(folder);
    EXPECT_EQ(found, 1);
}

}  // namespace
