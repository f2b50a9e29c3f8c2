// The tools' input read within a bound: a file or a pipe of exactly the limit is taken
// whole and one byte more is refused; a pipe, which has no size to look at, is read no
// further than the one byte that shows it too long.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "capture.h"
#include "output-file.h"

namespace {

constexpr std::int64_t Limit = 1000;

struct BoundCase {
    const char* name;
    bool pipe;        // a pipe, or a regular file
    bool whole;       // the whole input is wanted, or only the limit's worth (tavi-decode --frames)
    std::size_t size;
    bool taken;
    std::size_t left;  // bytes of a pipe left unread
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

std::vector<u8> Numbered(std::size_t count)
{
    std::vector<u8> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = u8(i * 7 + i / 251);
    return bytes;
}

class BoundedReadTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BoundedReadTest, TakesUpToTheLimitAndNoMore)
{
    const BoundCase& c = GetParam();
    const std::vector<u8> content = Numbered(c.size);
    testsupport::ScratchDir dir;
    std::string path = dir / "in";
    int ends[2] = {-1, -1};
    if (c.pipe) {
        // All of it fits in the pipe's buffer, and the writing end is closed: the pipe ends.
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], content.data(), content.size()), ssize_t(content.size()));
        close(ends[1]);
        path = "/proc/self/fd/" + std::to_string(ends[0]);
    } else {
        testsupport::WriteFile(path, content);
    }

    const tools::ReadResult read = tools::ReadFileBounded(path, Limit, c.whole);
    if (c.taken) {
        EXPECT_FALSE(read.error) << *read.error;
        const std::size_t kept = std::min<std::size_t>(c.size, Limit);
        EXPECT_EQ(read.bytes, std::vector<u8>(content.begin(), content.begin() + std::ptrdiff_t(kept)));
    } else {
        EXPECT_EQ(read.error, path + " is larger than 1000 bytes");
    }
    if (c.pipe) {
        int left = -1;
        ASSERT_EQ(ioctl(ends[0], FIONREAD, &left), 0);
        EXPECT_EQ(left, int(c.left));
        close(ends[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BoundedReadTest,
    ::testing::Values(BoundCase{"FileBelowTheLimit", false, true, 999, true, 0},
                      BoundCase{"FileOfTheLimit", false, true, 1000, true, 0},
                      BoundCase{"FileOneBytePastTheLimit", false, true, 1001, false, 0},
                      BoundCase{"EmptyPipe", true, true, 0, true, 0},
                      BoundCase{"PipeOfTheLimit", true, true, 1000, true, 0},
                      BoundCase{"PipeOneBytePastTheLimit", true, true, 1001, false, 0},
                      BoundCase{"PipeFarPastTheLimit", true, true, 5000, false, 5000 - 1001},
                      // Asked for the limit's worth, a pipe gives that and no more is read.
                      BoundCase{"PipeReadForItsFirstFrames", true, false, 5000, true, 5000 - 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
