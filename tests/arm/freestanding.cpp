// The module's freestanding ARM program's C library stand-in. System calls follow the
// old ARM Linux ABI: the call number is in the swi instruction, 0x900000 plus its
// number (exit 1, read 3, write 4, open 5).
#include "freestanding.h"

namespace {

constexpr u32 OutputCapacity = 4096;
char output[OutputCapacity];
u32 outputUsed = 0;

int Write(int fd, const void* data, u32 count)
{
    register int r0 asm("r0") = fd;
    register const void* r1 asm("r1") = data;
    register u32 r2 asm("r2") = count;
    asm volatile("swi 0x900004" : "+r"(r0) : "r"(r1), "r"(r2) : "memory");
    return r0;
}

void Flush()
{
    u32 at = 0;
    while (at < outputUsed) {
        const int written = Write(1, output + at, outputUsed - at);
        if (written <= 0)
            break;
        at += u32(written);
    }
    outputUsed = 0;
}

u32 Length(const char* text)
{
    u32 length = 0;
    while (text[length])
        ++length;
    return length;
}

}  // namespace

namespace freestanding {

void Exit(int code)
{
    Flush();
    register int r0 asm("r0") = code;
    asm volatile("swi 0x900001" : : "r"(r0) : "memory");
    __builtin_unreachable();
}

int Open(const char* path)
{
    register usize r0 asm("r0") = reinterpret_cast<usize>(path);
    register int r1 asm("r1") = 0;  // O_RDONLY
    asm volatile("swi 0x900005" : "+r"(r0) : "r"(r1) : "memory");
    return int(r0);
}

int Read(int fd, void* buffer, u32 count)
{
    register int r0 asm("r0") = fd;
    register void* r1 asm("r1") = buffer;
    register u32 r2 asm("r2") = count;
    asm volatile("swi 0x900003" : "+r"(r0) : "r"(r1), "r"(r2) : "memory");
    return r0;
}

void Print(const char* text)
{
    for (; *text; ++text) {
        if (outputUsed == OutputCapacity)
            Flush();
        output[outputUsed++] = *text;
    }
}

void PrintError(const char* text)
{
    Flush();
    Write(2, text, Length(text));
}

const char* Decimal(s32 value, char (&digits)[12])
{
    char* at = digits + sizeof digits;
    *--at = 0;
    u32 magnitude = value < 0 ? 0u - u32(value) : u32(value);
    do {
        *--at = char('0' + magnitude % 10);  // a division by a constant: a multiplication
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--at = '-';
    return at;
}

const char* Hex(u32 value, char (&digits)[9])
{
    for (int i = 7; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789abcdef"[value & 15];
    digits[8] = 0;
    return digits;
}

bool Equal(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

}  // namespace freestanding

// What the compiler may call for copies and clears; built without the loop
// patterns that would turn these loops into calls to themselves.
extern "C" {

void* memset(void* target, int value, usize count)
{
    u8* bytes = static_cast<u8*>(target);
    for (usize i = 0; i < count; ++i)
        bytes[i] = u8(value);
    return target;
}

void* memcpy(void* target, const void* source, usize count)
{
    u8* to = static_cast<u8*>(target);
    const u8* from = static_cast<const u8*>(source);
    for (usize i = 0; i < count; ++i)
        to[i] = from[i];
    return target;
}

void* memmove(void* target, const void* source, usize count)
{
    u8* to = static_cast<u8*>(target);
    const u8* from = static_cast<const u8*>(source);
    if (to < from) {
        for (usize i = 0; i < count; ++i)
            to[i] = from[i];
    } else {
        for (usize i = count; i > 0; --i)
            to[i - 1] = from[i - 1];
    }
    return target;
}

// The entry point: the kernel leaves argc at the stack pointer, argv after it.
[[noreturn]] void StartProgram(int* stack)
{
    freestanding::Exit(main(stack[0], reinterpret_cast<char**>(stack + 1)));
}

}  // extern "C"

asm(".text\n"
    ".global _start\n"
    "_start:\n"
    "\tmov r0, sp\n"
    "\tbl StartProgram\n");
