/*
 * Camera holds one registered decompressor record while a camera is open. The constructor locks
 * the record and fills a work table of table_size bytes; Open then runs init with the mode bytes
 * and the table. Decompress hands every frame to the record, and the destructor runs exit, drops
 * the table and unlocks.
 */
#include "host-camera.h"

#include "host-driver.h"

namespace host {

std::unique_ptr<Camera> Camera::Open(int type, int camera_param, std::vector<u8> mode_bytes)
{
    tavi_decompressor* record = FindDecompressor(type);
    if (!record)
        return nullptr;
    // The constructor is private, so Open uses new. init runs only after construction, so the mode
    // bytes and the work table it is given already exist.
    std::unique_ptr<Camera> camera(new Camera(*record, std::move(mode_bytes)));
    record->init(type, camera_param, camera->mode_bytes_.data(), camera->work_table_.data());
    return camera;
}

Camera::Camera(tavi_decompressor& record, std::vector<u8> mode_bytes)
    : record_(record), mode_bytes_(std::move(mode_bytes))
{
    record_.lock();
    work_table_.assign(std::size_t(record_.table_size), FreshTableByte);
}

Camera::~Camera()
{
    // exit runs while the table still exists and the lock is still held.
    record_.exit();
    work_table_.clear();
    record_.unlock();
}

void Camera::Decompress(const tavi_coord& image, const tavi_coord& view, const tavi_coord& offset,
                        const u8* src, u8* dst, int flags, int bandlength)
{
    // When the record has no decoder, the frame is skipped and dst is left untouched.
    if (HasDecoder())
        record_.decompress(&image, &view, &offset, src, dst, flags, work_table_.data(), bandlength);
}

}  // namespace host
