// The virtual handheld's 32- and 64-bit entry points side by side. This file is
// built with the C library's own sizes for off_t and struct statfs, so that each
// name reaches its own entry point: on 32-bit ARM mmap and statfs are the narrow
// ones, on x86-64 both kinds are the same width.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = 0x10000;
constexpr bool kNarrowOffsets = sizeof(off_t) < sizeof(off64_t);

struct MapCase {
    const char* name;
    std::uint64_t offset;
    bool wide;  // through mmap64
    int error;  // 0: the register block is mapped
};

class RegisterMapping : public ::testing::TestWithParam<MapCase> {};

// A 64-bit offset keeps its upper bits: 0x1C0000000 is not the block at
// 0xC0000000. The 32-bit entry point reads its offset as the C library does.
TEST_P(RegisterMapping, OffsetsKeepEveryBit)
{
    const MapCase test = GetParam();
    const int fd = open("/dev/mem", O_RDWR);
    ASSERT_GE(fd, 0);
    errno = 0;
    void* mapped = test.wide ? mmap64(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                                      static_cast<off64_t>(test.offset))
                             : mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                                    static_cast<off_t>(test.offset));
    if (test.error == 0) {
        EXPECT_NE(mapped, MAP_FAILED) << std::strerror(errno);
        if (mapped != MAP_FAILED)
            munmap(mapped, kBlockSize);
    } else {
        EXPECT_EQ(mapped, MAP_FAILED);
        EXPECT_EQ(errno, test.error);
    }
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Sim, RegisterMapping,
                         ::testing::Values(MapCase{"Block64", 0xC0000000, true, 0},
                                           MapCase{"Block32", 0xC0000000, false, 0},
                                           MapCase{"BlockPlus4GiB64", 0x1C0000000, true, EINVAL},
                                           MapCase{"Below64", 0x40000000, true, EINVAL}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CardCase {
    const char* name;
    const char* card;
    unsigned long long blocks;
    bool fitsNarrow;  // the 32-bit record can hold the count
};

class CardCounts : public ::testing::TestWithParam<CardCase> {
protected:
    void TearDown() override { unsetenv("ORVEL_SIM_CARD"); }
};

// A count the record cannot hold fails with EOVERFLOW, as the C library's own
// statfs does, instead of a truncated count that looks like a small card.
TEST_P(CardCounts, StatfsKeepsOrRefusesTheCount)
{
    const CardCase test = GetParam();
    setenv("ORVEL_SIM_CARD", test.card, 1);

    struct statfs64 wide {};
    ASSERT_EQ(statfs64("/mnt/sd", &wide), 0);
    EXPECT_EQ(wide.f_bavail, test.blocks);

    struct statfs narrow {};
    errno = 0;
    const int result = statfs("/mnt/sd", &narrow);
    if (test.fitsNarrow || !kNarrowOffsets) {
        ASSERT_EQ(result, 0);
        EXPECT_EQ(narrow.f_bavail, test.blocks);
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, EOVERFLOW);
    }
}

INSTANTIATE_TEST_SUITE_P(Sim, CardCounts,
                         ::testing::Values(CardCase{"Small", "262144x4096", 262144, true},
                                           CardCase{"Widest32", "4294967295x512", 4294967295ULL, true},
                                           CardCase{"Beyond32", "4294967296x512", 4294967296ULL, false},
                                           CardCase{"Huge", "8589934593x4096", 8589934593ULL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
