// The host driver stand-in: the driver's side of the decompressor interface. It
// exports what the module imports (the interface version and the registration
// calls) and keeps the registered records by camera type.
#pragma once

#include <string>
#include <vector>

#include "tavi-decompressor.h"

namespace host {

inline constexpr int InterfaceVersion = 9;

// The record registered for a camera type, or null.
tavi_decompressor* FindDecompressor(int type);
// Registered types, smallest first.
std::vector<int> RegisteredTypes();
// The chip family of the record registered for a type: the name of the module's array
// that holds it ("Opal", "Jade", "Onyx"); empty when the type is not registered or the
// record lies outside a loaded module file.
std::string FamilyOf(int type);
// The registration calls in the order they came: "register 645", "unregister 646".
std::vector<std::string> RegistrationCalls();

// Forgets every record and call and exports InterfaceVersion again.
void ResetHostDriver();

}  // namespace host
