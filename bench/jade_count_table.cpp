// The Jade encoder's camera table for the ARM count driver, which has no host and
// links the module's sources itself: the module's own set-up, called directly.
#include "jade-encoder.h"

namespace tools {

std::unique_ptr<jade_table> ModuleJadeTable(const JadeEncoding& encoding)
{
    auto table = std::make_unique<jade_table>();
    table->dcBits = 0;
    const u8 modeBytes[3] = {0, 0, u8(encoding.mode_byte)};
    tavi_init_decompress_common(encoding.type, modeBytes, table.get());
    return table->dcBits != 0 ? std::move(table) : nullptr;
}

}  // namespace tools
