/*
 * Turns the two-byte reading of "/dev/batt" into batteryLevel 0 to 3; a missing device or a short
 * read counts as reading 0, which is level 0.
 */
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "hardware.h"
#include "state.h"

int BatteryLevelOf(std::uint16_t reading)
{
    // The thresholds are exclusive: a reading of 746 gives level 2, and 745 gives level 1.
    if (reading > 900)
        return 3;
    if (reading > 745)
        return 2;
    if (reading > 678)
        return 1;
    return 0;
}

void ReadBatteryLevel()
{
    std::uint16_t reading = 0;  // the processor's byte order, as the device delivers it
    const int fd = open("/dev/batt", O_RDONLY);
    if (fd != -1) {
        if (read(fd, &reading, sizeof reading) != static_cast<ssize_t>(sizeof reading))
            reading = 0;
        close(fd);
    }
    batteryLevel = BatteryLevelOf(reading);
}
