// The Jade encoder's camera table, taken as the host driver gets it: a camera of the
// type opened on the module the host loaded, and its work table after init.
#include <cstring>

#include "host-camera.h"
#include "jade-encoder.h"

namespace tools {

std::unique_ptr<jade_table> ModuleJadeTable(const JadeEncoding& encoding)
{
    const auto camera = host::Camera::Open(encoding.type, 0, {0, 0, u8(encoding.mode_byte)});
    if (!camera || camera->WorkTable().size() < sizeof(jade_table))
        return nullptr;
    auto table = std::make_unique<jade_table>();
    std::memcpy(table.get(), camera->WorkTable().data(), sizeof(jade_table));
    // A record of another family leaves no Jade table behind: its DC width stays 0.
    return table->dcBits != 0 ? std::move(table) : nullptr;
}

}  // namespace tools
