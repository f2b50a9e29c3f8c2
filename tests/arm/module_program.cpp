// The shipped module object, tavix.o, on the handheld's processor: a freestanding
// program in the module's ABI that links the very object with a kernel and host
// stand-in, loads it as the kernel does and decodes through its records as the host
// does. CTest runs it on an ARMv4T processor model, which stops at any newer
// instruction.
//
//   tavix-armv4t hashes     refuses a load for another interface version, loads the
//                           module, decodes the frames of module_frame_cases.h, one line
//                           each, and unloads it
//   tavix-armv4t run FILE   loads the module and decodes a count frame file once
//                           (count_frame_file.h), printing the frame's hash
//   tavix-armv4t none FILE  does the same but decodes nothing (the instruction counts'
//                           empty run)
//   tavix-armv4t armv5      runs one ARMv5 instruction, which an ARMv4T processor
//                           refuses: the test's check that the model is one
#include "count_frame_file.h"
#include "freestanding.h"
#include "kernel_host_standin.h"
#include "module_frame_cases.h"
#include "tavix-kernel.h"
#include "tavix-records.h"

namespace {

using namespace freestanding;

alignas(4) u8 table[frame_cases::TableBytes];
// Big enough for the longest bands the encoders make of the count frames.
alignas(4) u8 source[320 * 240 * 4];
alignas(4) u8 frame[frame_cases::MaxFrameBytes];

int Fail(const char* what)
{
    PrintError("tavix-armv4t: ");
    PrintError(what);
    PrintError("\n");
    return 1;
}

void PrintField(s32 value, const char* after)
{
    char digits[12];
    Print(Decimal(value, digits));
    Print(after);
}

int DecodeEveryCase()
{
    for (const s32 type : frame_cases::Types) {
        const tavi_decompressor* record = standin::FindRecord(type);
        if (!record)
            return Fail("a camera type has no record");
        record->lock();
        for (const s32 layout : frame_cases::Layouts)
            for (s32 n = 0; n < frame_cases::FramesPerLayout; ++n) {
                const u32 hash = frame_cases::DecodeCase(*record, layout, n, table, source, frame);
                PrintField(type, " ");
                PrintField(layout, " ");
                PrintField(frame_cases::OpalParams[n], " ");
                PrintField(frame_cases::ModeBytes[n], " ");
                char digits[9];
                Print(Hex(hash, digits));
                Print("\n");
            }
        record->exit();
        record->unlock();
    }
    return 0;
}

int Hashes()
{
    tavi_decompressor_version = TaviInterfaceVersion + 1;
    if (init_module() != -22 || standin::RegisteredCount() != 0)
        return Fail("the module loaded for another interface version");
    tavi_decompressor_version = TaviInterfaceVersion;
    if (init_module() != 0 || standin::RegisteredCount() != 9)
        return Fail("the module did not register its nine records");
    if (DecodeEveryCase() != 0)
        return 1;
    if (__this_module.usecount != 0 || (__this_module.flags & (MOD_VISITED | MOD_USED_ONCE)) == 0)
        return Fail("the records' lock and unlock left the use count unbalanced or unflagged");
    cleanup_module();
    if (standin::RegisteredCount() != 0)
        return Fail("the module left records registered");
    return 0;
}

int Count(bool decode, const char* path)
{
    const int fd = Open(path);
    if (fd < 0)
        return Fail("cannot open the frame file");
    u32 length = 0;
    for (int got; (got = Read(fd, source + length, sizeof source - length)) > 0;)
        length += u32(got);
    if (length == sizeof source)
        return Fail("the frame file is larger than the program's buffer");
    CountFrameHeader header;
    if (length < sizeof header)
        return Fail("the frame file has no header");
    __builtin_memcpy(&header, source, sizeof header);
    if (header.width * header.height * 3 / 2 > s32(sizeof frame))
        return Fail("the frame file's picture is too large");
    standin::SetQuiet(true);
    if (init_module() != 0)
        return Fail("the module did not load");
    const tavi_decompressor* record = standin::FindRecord(header.type);
    if (!record)
        return Fail("the frame file's camera type has no record");
    const u8 modeBytes[3] = {0, 0, u8(header.modeByte)};
    record->init(header.type, header.cameraParam, modeBytes, table);
    if (decode) {
        const tavi_coord image{header.width, header.height}, offset{0, 0};
        record->decompress(&image, &image, &offset, source + sizeof header, frame, header.flags, table,
                           header.bandlength);
    }
    char digits[9];
    Print(Hex(FrameHash(frame, usize(header.width * header.height * 3 / 2)), digits));
    Print("\n");
    return 0;
}

// clz came with ARMv5; the assembler takes it only when told so.
int RunArmv5Instruction()
{
    u32 bits = 1;
    asm volatile(".arch armv5te\n\tclz %0, %0\n\t.arch armv4t" : "+r"(bits));
    return int(bits);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && Equal(argv[1], "hashes"))
        return Hashes();
    if (argc == 3 && (Equal(argv[1], "run") || Equal(argv[1], "none")))
        return Count(argv[1][0] == 'r', argv[2]);
    if (argc == 2 && Equal(argv[1], "armv5"))
        return RunArmv5Instruction();
    PrintError("usage: tavix-armv4t hashes | run FILE | none FILE | armv5\n");
    return 2;
}
