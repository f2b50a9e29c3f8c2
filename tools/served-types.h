// The camera types the loaded module serves, as the host driver stand-in reports them:
// the module's records are the one list of types.
#pragma once

#include "decode-request.h"
#include "host-driver.h"

namespace tools {

inline ServedTypes ServedByHost()
{
    ServedTypes served;
    for (const int type : host::RegisteredTypes())
        served[type] = FamilyNamed(host::FamilyOf(type));
    return served;
}

}  // namespace tools
