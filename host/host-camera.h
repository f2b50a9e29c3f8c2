// One camera as the host driver runs it: at open the record's lock, a work table of
// table_size bytes and init; decompress for every frame; at close exit and unlock.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "tavi-decompressor.h"

namespace host {

// Fresh work tables hold this byte: the kernel's allocator does not clear memory.
inline constexpr u8 FreshTableByte = 0xA5;

class Camera {
public:
    // Null when no record is registered for the type.
    static std::unique_ptr<Camera> Open(int type, int camera_param,
                                        std::vector<u8> mode_bytes = {0, 0, 0});
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Whether the record carries a frame decoder.
    bool HasDecoder() const { return record_.decompress != nullptr; }
    void Decompress(const tavi_coord& image, const tavi_coord& view, const tavi_coord& offset,
                    const u8* src, u8* dst, int flags, int bandlength);
    std::span<u8> WorkTable() { return work_table_; }

private:
    Camera(tavi_decompressor& record, std::vector<u8> mode_bytes);

    tavi_decompressor& record_;
    std::vector<u8> mode_bytes_;
    std::vector<u8> work_table_;
};

}  // namespace host
