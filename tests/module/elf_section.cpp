/*
 * Finds one named section in an ELF object file read whole into a string. Header fields are read
 * through a little-endian helper that yields 0 for anything past the end. Byte 4 chooses the 32-
 * or 64-bit field offsets. The loop then walks the section header table and compares each header's
 * name, looked up in the section-name string table, with the one asked for.
 */
#include "elf_section.h"

#include <cstdint>
#include <cstring>

#include "capture.h"

namespace testsupport {
namespace {

// Builds the value least significant byte first; a field that would run past the end reads as 0,
// so a truncated header gives zero offsets and counts.
std::uint64_t Read(const std::string& bytes, std::size_t at, std::size_t size)
{
    if (at + size > bytes.size())
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t(std::uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& objectPath, const std::string& name)
{
    const std::string bytes = ReadFile(objectPath);
    // 52 bytes is the size of a 32-bit ELF header; a shorter file, or one without the magic,
    // yields nothing.
    if (bytes.size() < 52 || bytes.compare(0, 4, "\x7f" "ELF") != 0)
        return std::nullopt;
    const bool wide = bytes[4] == 2;  // ELFCLASS64
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t sectionTable = Read(bytes, wide ? 0x28 : 0x20, word);
    // e_shentsize, e_shnum and e_shstrndx are consecutive 16-bit fields at 0x2e in the 32-bit
    // header and at 0x3a in the 64-bit one.
    const std::size_t fields = wide ? 0x3a : 0x2e;
    const std::uint64_t entrySize = Read(bytes, fields, 2);
    const std::uint64_t count = Read(bytes, fields + 2, 2);
    const std::uint64_t namesIndex = Read(bytes, fields + 4, 2);

    auto offsetOf = [&](std::uint64_t index) {
        // sh_offset sits at 0x10 in a 32-bit section header and at 0x18 in a 64-bit one; sh_size
        // sits at 0x14 or 0x20.
        return Read(bytes, sectionTable + index * entrySize + (wide ? 0x18 : 0x10), word);
    };
    auto sizeOf = [&](std::uint64_t index) {
        return Read(bytes, sectionTable + index * entrySize + (wide ? 0x20 : 0x14), word);
    };
    const std::uint64_t names = offsetOf(namesIndex);
    for (std::uint64_t index = 0; index < count; ++index) {
        // sh_name, the first 4 bytes of each header, is an offset into the string table's data.
        const std::uint64_t nameAt = names + Read(bytes, sectionTable + index * entrySize, 4);
        if (nameAt >= bytes.size() || std::strcmp(bytes.c_str() + nameAt, name.c_str()) != 0)
            continue;
        // A matching section whose extent runs past the file yields nothing; the search does not
        // go on to later sections.
        if (offsetOf(index) + sizeOf(index) > bytes.size())
            return std::nullopt;
        return bytes.substr(offsetOf(index), sizeOf(index));
    }
    return std::nullopt;
}

}  // namespace testsupport
