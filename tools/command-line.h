// The command-line conventions both tools keep: options start with "--" and take the
// next argument as their value unless they are switches; anything else is a file name.
// A refused request exits with status 2, a file that cannot be read or written with 1,
// and either says why on one line of standard error that starts with the tool's name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tools {

inline constexpr int ExitRefused = 2;
inline constexpr int ExitFileError = 1;
// Byte 2 of a Jade or Onyx camera's mode bytes when --mode-byte is not given, the
// same for both tools so that a frame written with the defaults decodes with them.
inline constexpr int DefaultModeByte = 4;

// A request that is not served: the one-line message, with the tool's name, and the
// exit status.
struct Refusal {
    std::string message;
    int status;
};

Refusal Refuse(const std::string& tool, const std::string& message, int status = ExitRefused);
// Prints the refusal's line on standard error and gives its status.
int Report(const Refusal& refusal);

struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;  // in the order given; "" for a switch
    std::vector<std::string> files;
};
std::variant<Arguments, Refusal> SplitArguments(const std::string& tool, const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& switches);

// Decimal integers, the whole text and nothing else, within the type's range.
// Whole numbers of 64 bits on every machine (a long is 32 bits on the handheld).
bool ParseInt(const std::string& text, std::int64_t& value);
bool ParseInt(const std::string& text, int& value);
// Two integers around a separator: "WxH" or "X,Y".
bool ParsePair(const std::string& text, char separator, int& first, int& second);

}  // namespace tools
