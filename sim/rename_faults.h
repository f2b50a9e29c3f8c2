// Renames on a card that misbehaves (ORVEL_SIM_RENAME), whichever road a program takes
// to them: the C library's functions or its generic system call entry.
#pragma once

namespace sim {

// The errno value the rename fails with (renameat2 with its flags, or a plain rename),
// logged; 0 when the system is to do it.
int RenameRefusal(bool renameat2, unsigned flags);

}  // namespace sim
