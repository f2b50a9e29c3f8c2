// Giving a finished file its name without replacing anything that took the name
// meanwhile.
#pragma once

#include <string>

// Renames `from` to `to` unless something stands at `to`: false with errno set
// (EEXIST when the name is taken) otherwise.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
