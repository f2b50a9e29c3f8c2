// Reads one section of an ELF object file (32- or 64-bit, little-endian).
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// The bytes of the named section, or nothing when the file or the section is missing.
std::optional<std::string> ReadElfSection(const std::string& objectPath, const std::string& name);

}  // namespace testsupport
