// Every length a Jade band may be cut to, with the band's last byte right before a page
// that cannot be read: the module's decoder sees zero bits past a band's end without
// reading a byte of it, whichever reader its build has (the desktop's 8-byte loads, the
// handheld's halfwords), and decodes each band as the plain decoder does. A read past
// the end stops the test at once, with or without a sanitizer.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jade_decode_fixture.h"
#include "plain_jade.h"

namespace {

constexpr int LongestCut = 200;
constexpr int Bands = 60;
// Wide enough that every band's codes run past the longest cut.
constexpr int Width = 160;

// Bytes that end right before a page mapped without access.
class GuardedBytes {
public:
    explicit GuardedBytes(std::size_t size)
        : page_(std::size_t(sysconf(_SC_PAGESIZE))), length_((size + page_ - 1) / page_ * page_ + page_)
    {
        void* mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<u8*>(mapped);
        if (base_ && mprotect(end(), page_, PROT_NONE) != 0) {
            munmap(base_, length_);
            base_ = nullptr;
        }
    }
    ~GuardedBytes()
    {
        if (base_)
            munmap(base_, length_);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool Mapped() const { return base_ != nullptr; }
    // The first byte that cannot be read.
    u8* end() const { return base_ + length_ - page_; }

private:
    std::size_t page_;
    std::size_t length_;
    u8* base_ = nullptr;
};

// Noise bands: dense ones reach escapes and wrapped positions, thinned ones (every
// other band, its bytes ANDed with more noise) flat blocks and short codes.
std::vector<u8> NoiseBand(int band)
{
    std::vector<u8> bytes = RandomBytes(LongestCut, unsigned(band) + 1);
    if (band % 2 != 0) {
        const std::vector<u8> more = RandomBytes(LongestCut, unsigned(band) + 1000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] &= more[i];
    }
    return bytes;
}

struct LayoutCase {
    const char* name;
    int flags;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class JadeBandEndTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JadeBandEndTest, EveryCutLengthDecodesAsThePlainDecoderReadingNothingPast)
{
    const int flags = GetParam().flags;
    JadeWorkTable table(680, 4);
    const tavi_coord image{Width, 4};
    const GuardedBytes guarded(LongestCut);
    ASSERT_TRUE(guarded.Mapped());
    for (int band = 0; band < Bands; ++band) {
        const std::vector<u8> bytes = NoiseBand(band);
        for (int cut = 1; cut <= LongestCut; ++cut) {
            u8* src = guarded.end() - cut;
            std::copy(bytes.begin(), bytes.begin() + cut, src);
            const std::vector<u8> source(src, src + cut);
            std::vector<u8> fast(FrameBytes(image, flags), Untouched);
            const tavi_coord offset{0, 0};
            tavix_decompress_Jade(&image, &image, &offset, src, fast.data(), flags, table.data(), cut);
            std::vector<u8> plain(FrameBytes(image, flags), Untouched);
            plain::DecompressFrame(image, image, offset, source.data(), plain.data(), flags, &*table, cut);
            ASSERT_EQ(fast, plain) << "band " << band << " cut to " << cut << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, JadeBandEndTest,
                         ::testing::Values(LayoutCase{"Planar", TAVI_FLAG_PLANAR}, LayoutCase{"Interleaved", 0},
                                           LayoutCase{"Bayer", TAVI_FLAG_BAYER}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
