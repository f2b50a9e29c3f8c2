// A Jade or Onyx work table built by the module's set-up, in a buffer that starts
// out holding the host's fresh-table byte.
#pragma once

#include <vector>

#include "host-camera.h"
#include "tavi-jade.h"

struct JadeWorkTable {
    std::vector<u8> bytes = std::vector<u8>(std::size_t(jade::TableSize), host::FreshTableByte);

    JadeWorkTable() = default;
    JadeWorkTable(int type, u8 modeByte, int cameraParam = 0)
    {
        const u8 modeBytes[3] = {0, 0, modeByte};
        if (type >= 720)
            tavix_init_decompress_Onyx(type, cameraParam, modeBytes, bytes.data());
        else
            tavix_init_decompress_Jade(type, cameraParam, modeBytes, bytes.data());
    }
    const jade_table& operator*() const { return *reinterpret_cast<const jade_table*>(bytes.data()); }
    const jade_table* operator->() const { return &**this; }
    void* data() { return bytes.data(); }
};
