/*
 * Turns the joystick script's text into ScriptLine records. ParseJoystickScript splits the text
 * into lines, cuts each at '#', skips blank ones and hands the rest to ParseLine, which accepts
 * exactly four words. Lines that fail are reported and dropped, so the player gets only
 * well-formed events, in file order.
 */
#include "joystick_script.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "whole_number.h"

namespace sim {

namespace {

std::optional<ScriptLine> ParseLine(const std::string& line)
{
    std::istringstream words(line);
    std::string when, amount, action, button, extra;
    // Four words must be read and a fifth must not be: "after 200 press 3" passes, while "after
    // 200 press" and "after 200 press 3 4" fail.
    if (!(words >> when >> amount >> action >> button) || (words >> extra))
        return std::nullopt;

    ScriptLine parsed{};
    if (when == "frame")
        parsed.when = ScriptLine::When::Frame;
    else if (when == "at")
        parsed.when = ScriptLine::When::At;
    else if (when == "after")
        parsed.when = ScriptLine::When::After;
    else
        return std::nullopt;

    if (action == "press")
        parsed.action = ScriptLine::Action::Press;
    else if (action == "down")
        parsed.action = ScriptLine::Action::Down;
    else if (action == "up")
        parsed.action = ScriptLine::Action::Up;
    else
        return std::nullopt;

    // The amount is checked against half of INT64_MAX, leaving room for the player's lastDelivery_
    // + amount; the button is checked against 18, the last of the 19 buttons.
    const auto count = ParseWholeNumber(amount, INT64_MAX / 2);
    const auto number = ParseWholeNumber(button, kJoystickButtons - 1);
    if (!count || !number)
        return std::nullopt;
    parsed.amount = static_cast<std::int64_t>(*count);
    parsed.button = static_cast<int>(*number);
    return parsed;
}

}  // namespace

std::vector<ScriptLine> ParseJoystickScript(std::string_view text, const std::string& name)
{
    std::vector<ScriptLine> lines;
    std::istringstream input{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(input, line);) {
        // Every line is counted, blank or not, so reported numbers match the file's; the report
        // shows the line as written, comment included.
        ++number;
        const std::string content = line.substr(0, line.find('#'));
        if (content.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (const auto parsed = ParseLine(content))
            lines.push_back(*parsed);
        else
            std::fprintf(stderr, "orvel-sim: %s:%d: not a joystick event, skipped: %s\n", name.c_str(), number,
                         line.c_str());
    }
    return lines;
}

}  // namespace sim
