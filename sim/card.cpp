/*
 * Matches /mnt/sd, with or without trailing slash, as the card's mount point.
 */
#include "card.h"

#include <cstring>

namespace sim {

bool IsCardMountPoint(const char* path)
{
    return path != nullptr && (std::strcmp(path, "/mnt/sd") == 0 || std::strcmp(path, "/mnt/sd/") == 0);
}

}  // namespace sim
