// The kernel stand-in: what the module imports from the kernel (printk, its module
// record, interrupt masking), in user space, with read-back for tests.
#pragma once

#include <string>
#include <vector>

#include "tavix-kernel.h"

namespace kernel {

// The kernel log, one entry per line, each carrying the level of the message it came
// from ("<6>tavi ..."). A line not yet ended by "\n" waits for the next printk.
std::vector<std::string> LogLines();
// Everything printk was given, byte for byte, as the messages came.
std::string LogText();
void ClearLog();

// How often interrupts were masked, whether they are masked now, and how many use count
// changes the masked stretches saw.
int InterruptMaskings();
bool InterruptsMasked();
int UseCountChangesWhileMasked();

// A fresh record for the module, as the kernel makes one at load.
void ResetModuleRecord();
// Forgets the log and the masking history and gives the module a fresh record.
void Reset();

}  // namespace kernel
