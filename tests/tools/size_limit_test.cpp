// Both tools given hostile sizes (vast band lengths, inputs of gigabytes or without
// end) under a memory limit: each is refused on one line, before the memory is
// taken or the input read (a pipe, which has no size, as soon as it passes the
// gigabyte, without holding more), and no tool ends any other way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "capture.h"
#include "tool-run.h"

namespace {

using testsupport::ScratchDir;
using toolrun::Placed;
using toolrun::RunTool;
using toolrun::ToolRun;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

// The handheld build's tests run under qemu-user, which reserves the guest's whole 4 GiB
// of address space up front.
#if defined(__arm__)
constexpr bool Emulated = true;
#else
constexpr bool Emulated = false;
#endif

// Far less than the gigabyte a tool may read, and than what these sizes would take;
// a pipe's gigabyte is taken in before it is refused, with room for the copy as the
// buffer grows, but not for a second gigabyte.
// The address sanitizer reserves terabytes of address space up front, and the emulator
// of the handheld build's tests 4 GiB: those builds run the cases without the limit.
constexpr int MemoryLimitMiB = 512;
constexpr int PipeMemoryLimitMiB = 1792;
std::string MemoryLimit(int mebibytes)
{
    return Sanitized || Emulated ? "" : "ulimit -v " + std::to_string(mebibytes * 1024) + "; ";
}

// "@/raw" holds `bytes` of raw YUV pictures; "@/sparse" is a file of 8 GB that takes no room.
void Prepare(const ScratchDir& dir, std::size_t bytes)
{
    testsupport::WriteFile(dir / "raw", std::vector<u8>(bytes, 0x80));
    const int fd = open((dir / "sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, std::int64_t(8) << 30), 0);
    close(fd);
}

struct SizeCase {
    const char* name;
    const char* tool;
    std::size_t raw;       // bytes of "@/raw": a W x H picture takes W * H * 3 / 2
    const char* arguments; // "@" stands for the folder; the output is "@/out"
    int status;
    const char* message;  // a part of the one line on standard error
    const char* feed = "";  // a command whose output is piped into the tool
    int memoryMiB = MemoryLimitMiB;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeLimitTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeLimitTest, RefusedOnOneLineWithinTheMemoryLimit)
{
    const SizeCase& c = GetParam();
    ScratchDir dir;
    Prepare(dir, c.raw);
    const ToolRun run =
        RunTool(MemoryLimit(c.memoryMiB) + c.feed + c.tool, dir, Placed(c.arguments, dir) + " " + (dir / "out"));
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

constexpr char Frame[] = "a frame of ";
constexpr char Larger[] = "is larger than 1073741824 bytes";

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeLimitTest,
    ::testing::Values(
        SizeCase{"EncodeBandOfTwoGigabytes", TAVI_ENCODE, 96, "--type 680 --bandlength 2147483647 --size 16x4 @/raw", 2,
                 Frame},
        SizeCase{"EncodeBandsPastTheDecodersFrame", TAVI_ENCODE, 768, "--type 680 --bandlength 268435459 --size 16x32 @/raw",
                 2, Frame},
        SizeCase{"EncodeFrameOfAGigabyteAndMore", TAVI_ENCODE, 6912, "--type 680 --bandlength 16000000 --size 16x288 @/raw", 2,
                 Frame},
        SizeCase{"EncodeOpalBandOfTwoGigabytes", TAVI_ENCODE, 2112, "--type 645 --bandlength 2147483647 --size 352x4 @/raw",
                 2, Frame},
        SizeCase{"EncodeFramesPastWhatTheDecoderReads", TAVI_ENCODE, 11000 * 96,
                 "--type 680 --bandlength 100000 --size 16x4 @/raw", 2, "more than tavi-decode reads"},
        SizeCase{"EncodeSparseInput", TAVI_ENCODE, 96, "--type 680 --size 16x4 @/sparse", 1, Larger},
        SizeCase{"EncodeEndlessInput", TAVI_ENCODE, 96, "--type 680 --size 16x4 /dev/zero", 1, "not a file"},
        SizeCase{"EncodeEndlessPipe", TAVI_ENCODE, 96, "--type 680 --size 16x4 /dev/stdin", 1,
                 "/dev/stdin is larger than 1073741824 bytes", "cat /dev/zero | ", PipeMemoryLimitMiB},
        SizeCase{"DecodeBandOfTwoGigabytes", TAVI_DECODE, 96, "--type 680 --image 16x4 --bandlength 2147483647 @/raw", 2,
                 Frame},
        SizeCase{"DecodeSparseInput", TAVI_DECODE, 96, "--type 680 --image 16x4 --bandlength 100 @/sparse", 1, Larger},
        SizeCase{"DecodeEndlessInput", TAVI_DECODE, 96, "--type 680 --image 16x4 --bandlength 100 /dev/zero", 1,
                 "not a file"},
        SizeCase{"DecodeEndlessPipe", TAVI_DECODE, 96, "--type 680 --image 16x4 --bandlength 100 /dev/stdin", 1,
                 "/dev/stdin is larger than 1073741824 bytes", "cat /dev/zero | ", PipeMemoryLimitMiB}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
