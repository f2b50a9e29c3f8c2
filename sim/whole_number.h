// Numbers in settings and scripts: plain decimal digits, nothing else.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// The value of `text` when it is a whole number no greater than `limit`.
inline std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t limit)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value > limit)
        return std::nullopt;
    return value;
}

}  // namespace sim
