/*
 * Holds the command-line rules both tools share: refusals that carry the tool's name, the split of
 * arguments into options and file names, and strict decimal parsing that the request parsers build
 * on.
 */
#include "command-line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace tools {

Refusal Refuse(const std::string& tool, const std::string& message, int status)
{
    return {tool + ": " + message, status};
}

int Report(const Refusal& refusal)
{
    std::fprintf(stderr, "%s\n", refusal.message.c_str());
    return refusal.status;
}

std::variant<Arguments, Refusal> SplitArguments(const std::string& tool, const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& switches)
{
    Arguments split;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // Anything that does not start with "--", a lone "-" included, is a file name. An option
        // that is not a switch takes the next argument as its value even when that starts with
        // "--", so "--type --bayer" gives --type the value "--bayer".
        if (argument.rfind("--", 0) != 0)
            split.files.push_back(argument);
        else if (std::find(switches.begin(), switches.end(), argument) != switches.end())
            split.options.emplace_back(argument, "");
        else if (at + 1 < arguments.size())
            split.options.emplace_back(argument, arguments[++at]);
        else
            return Refuse(tool, argument + " needs a value");
    }
    return split;
}

bool ParseInt(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading minus but no plus sign or spaces, and stop == end refuses
    // trailing text. So "12x" fails, and so does a value past 64 bits.
    return error == std::errc() && stop == end && !text.empty();
}

bool ParseInt(const std::string& text, int& value)
{
    std::int64_t wide = 0;
    if (!ParseInt(text, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    value = int(wide);
    return true;
}

bool ParsePair(const std::string& text, char separator, int& first, int& second)
{
    const auto split = text.find(separator);
    return split != std::string::npos && ParseInt(text.substr(0, split), first) &&
           ParseInt(text.substr(split + 1), second);
}

}  // namespace tools
