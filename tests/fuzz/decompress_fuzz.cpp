// One hostile compressed frame decoded through a family's registered record, as the
// host driver calls it: the input chooses the camera type of the family, the mode
// byte, camera_param, flags and a geometry the decoders serve, and the rest is the
// frame. Source and output are buffers of exactly the frame's size, so any read past
// the frame's bands or write outside the output frame is caught; the work table
// past the bytes the family uses must stay as the host allocated it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_frame.h"
#include "host-camera.h"
#include "host-driver.h"
#include "module-loader.h"

namespace {

std::vector<int> family_types;
tools::ServedTypes served;

// Bytes of the work table each family fills and reads.
std::size_t UsedTableBytes(const std::string& family) { return family == "Opal" ? 4612 : 57348; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // FUZZ_MODULE_PATH: the module file of the SSE2 path, or of the plain path.
    if (host::LoadModule(FUZZ_MODULE_PATH) != 0) {
        std::fprintf(stderr, "cannot load the module: %s\n", host::LoadError().c_str());
        std::abort();
    }
    served = tools::ServedByHost();
    family_types = fuzz::TypesOf(FUZZ_FAMILY, served);
    if (family_types.empty()) {
        std::fprintf(stderr, "the module registers no %s type\n", FUZZ_FAMILY);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string family = FUZZ_FAMILY;
    const auto frame = fuzz::FrameOf(family, family_types, served, data, size);
    if (!frame)
        return 0;
    const tools::DecodeRequest& request = frame->request;
    std::vector<u8> output(std::size_t(tools::OutputFrameBytes(request, served.at(request.type))), 0x5A);

    auto camera = host::Camera::Open(request.type, request.camera_param, {0, 0, u8(request.mode_byte)});
    camera->Decompress(request.image, request.view, request.offset, frame->source.data(), output.data(),
                       request.flags, request.bandlength);
    const auto table = camera->WorkTable();
    for (std::size_t at = UsedTableBytes(family); at < table.size(); ++at)
        if (table[at] != host::FreshTableByte) {
            std::fprintf(stderr, "work table byte %zu changed\n", at);
            std::abort();
        }
    return 0;
}
