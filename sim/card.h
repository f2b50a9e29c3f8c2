// The SD card mounted at /mnt/sd, as statfs reports it: an empty FAT card
// with the free space ORVEL_SIM_CARD gives, or none at all.
#pragma once

#include <cerrno>
#include <limits>

#include "config.h"
#include "log.h"

namespace sim {

constexpr long kFatMagic = 0x4d44;

bool IsCardMountPoint(const char* path);

// Fills `record` (struct statfs or statfs64) for the card: 0, -ENOENT when
// no card is mounted, or -EOVERFLOW when its counts do not fit the record.
template <typename Record>
int DescribeCard(Record& record)
{
    const CardConfig card = ReadCardConfig();
    if (!card.present) {
        Log("sd", "statfs refused (no card)");
        return -ENOENT;
    }
    // A record whose counts are narrower than the card's (struct statfs on a
    // 32-bit machine) cannot describe it: the C library fails then too.
    if (card.freeBlocks > std::numeric_limits<decltype(record.f_blocks)>::max()) {
        Log("sd", "statfs refused (%llu blocks overflow the record)", static_cast<unsigned long long>(card.freeBlocks));
        return -EOVERFLOW;
    }
    record = {};
    record.f_type = kFatMagic;
    record.f_bsize = static_cast<decltype(record.f_bsize)>(card.blockSize);
    record.f_frsize = record.f_bsize;
    record.f_blocks = card.freeBlocks;
    record.f_bfree = card.freeBlocks;
    record.f_bavail = card.freeBlocks;  // the card is the user's: nothing reserved
    record.f_namelen = 255;
    Log("sd", "statfs %llux%llu", static_cast<unsigned long long>(card.freeBlocks),
        static_cast<unsigned long long>(card.blockSize));
    return 0;
}

}  // namespace sim
