/*
 * Keeps the records the module registers, keyed by camera type, together with a text log of every
 * register and unregister call. It also exports the interface version variable. ResetHostDriver
 * puts all three back to their starting state.
 */
#include "host-driver.h"

#include <dlfcn.h>

#include <cerrno>
#include <map>
#include <string>

int tavi_decompressor_version = host::InterfaceVersion;

namespace host {
namespace {

// An ordered map, which is why RegisteredTypes comes out smallest first.
std::map<int, tavi_decompressor*> records;
std::vector<std::string> calls;

}  // namespace

tavi_decompressor* FindDecompressor(int type)
{
    const auto found = records.find(type);
    return found == records.end() ? nullptr : found->second;
}

std::vector<int> RegisteredTypes()
{
    std::vector<int> types;
    for (const auto& [type, record] : records)
        types.push_back(type);
    return types;
}

std::string FamilyOf(int type)
{
    const tavi_decompressor* record = FindDecompressor(type);
    Dl_info where{};
    // dladdr names the symbol whose range contains the record, so a record inside an array gets
    // the array's name.
    if (!record || !dladdr(record, &where) || !where.dli_sname)
        return {};
    return where.dli_sname;
}

std::vector<std::string> RegistrationCalls() { return calls; }

void ResetHostDriver()
{
    records.clear();
    calls.clear();
    tavi_decompressor_version = InterfaceVersion;
}

}  // namespace host

extern "C" int tavi_register_decompressor(tavi_decompressor* record)
{
    if (!record)
        return -EINVAL;
    host::calls.push_back("register " + std::to_string(record->type));
    // emplace never replaces an entry: a second record for a type already taken is refused with
    // -EBUSY, and the first one stays. The call is logged either way.
    return host::records.emplace(record->type, record).second ? 0 : -EBUSY;
}

extern "C" int tavi_unregister_decompressor(int type)
{
    host::calls.push_back("unregister " + std::to_string(type));
    // Unregistering a type that is not registered is still logged, and returns -ENOENT.
    return host::records.erase(type) ? 0 : -ENOENT;
}
