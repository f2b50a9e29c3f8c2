/*
 * Sets freePictures to the number of 307200-byte pictures that fit in the free space of the card
 * at "/mnt/sd", or to 999999 when statfs fails.
 */
#include <cstdint>

#include <sys/vfs.h>

#include "hardware.h"
#include "state.h"

namespace {

constexpr std::uint32_t kPictureBytes = 307200;
constexpr int kNoCard = 999999;

}  // namespace

int PicturesThatFit(std::uint64_t freeBlocks, std::uint64_t blockSize)
{
    // For example, 1000 free blocks of 4096 bytes make 4096000 bytes, which gives 13 pictures; the
    // product is kept modulo 2^32.
    const auto freeBytes = static_cast<std::uint32_t>(freeBlocks * blockSize);
    return static_cast<int>(freeBytes / kPictureBytes);
}

void UpdateFreePictures()
{
    struct statfs card {};
    if (statfs("/mnt/sd", &card) == 0)
        freePictures = PicturesThatFit(card.f_bfree, static_cast<std::uint64_t>(card.f_bsize));
    else
        freePictures = kNoCard;
}
