// What the module's freestanding ARM program has instead of a C library: its entry
// point, three system calls of the old ARM Linux ABI, and buffered output.
#pragma once

#include "tavix-types.h"

extern "C" int main(int argc, char** argv);

namespace freestanding {

[[noreturn]] void Exit(int code);       // flushes the output first
int Open(const char* path);             // read only; a negative errno on failure
int Read(int fd, void* buffer, u32 count);

void Print(const char* text);
void PrintError(const char* text);
// Numbers as text, in the caller's buffer.
const char* Decimal(s32 value, char (&digits)[12]);
const char* Hex(u32 value, char (&digits)[9]);  // eight digits
bool Equal(const char* a, const char* b);

}  // namespace freestanding
