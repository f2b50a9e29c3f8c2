// One hostile compressed frame decoded through a family's registered record, as the
// host driver calls it: the input chooses the camera type of the family, the mode
// byte, camera_param, flags and a geometry the decoders serve, and the rest is the
// frame. Source and output are buffers of exactly the frame's size, so any read past
// the frame's bands or write outside the output frame is caught; the work table
// past the bytes the family uses must stay as the host allocated it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decode-request.h"
#include "fuzz_input.h"
#include "host-camera.h"
#include "host-driver.h"
#include "module-loader.h"
#include "served-types.h"

namespace {

std::vector<int> family_types;
tools::ServedTypes served;

// Bytes of the work table each family fills and reads.
std::size_t UsedTableBytes(const std::string& family) { return family == "Opal" ? 4612 : 57348; }

// The least bytes per band an Opal camera sends: its decoder reads a band's whole budget.
int LeastBandLength(const std::string& family, int camera_param)
{
    return family == "Opal" ? (camera_param <= 4 ? 528 : 704) : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // FUZZ_MODULE_PATH: the module file with its desktop sections, or the plain path alone.
    if (host::LoadModule(FUZZ_MODULE_PATH) != 0) {
        std::fprintf(stderr, "cannot load the module: %s\n", host::LoadError().c_str());
        std::abort();
    }
    served = tools::ServedByHost();
    for (const auto& [type, family] : served)
        if (family == tools::FamilyNamed(FUZZ_FAMILY))
            family_types.push_back(type);
    if (family_types.empty()) {
        std::fprintf(stderr, "the module registers no %s type\n", FUZZ_FAMILY);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string family = FUZZ_FAMILY;
    tools::DecodeRequest request;
    request.type = family_types[in.Byte() % family_types.size()];
    request.mode_byte = in.Byte();
    request.camera_param = int(in.Byte()) - 16;
    request.flags = in.Byte() & 15;
    request.image = {16 * (1 + in.Byte() % 40), 1 + in.Byte() % 64};
    request.offset = {in.Byte() % 33, in.Byte() % 9};
    const int columns = family == "Opal" ? std::max(request.image.x, 352) : request.image.x;
    const int bandLines = 4 * ((request.image.y + 3) / 4);
    request.view = {request.offset.x + columns + in.Byte() % 17, request.offset.y + bandLines + in.Byte() % 5};
    if (tools::CheckDecodeRequest(request, served))
        return 0;

    const auto frame = in.Rest();
    const int bands = bandLines / 4;
    request.bandlength = int(frame.size() / std::size_t(bands));
    if (request.bandlength < LeastBandLength(family, request.camera_param))
        return 0;
    const std::vector<u8> source(frame.begin(), frame.begin() + std::ptrdiff_t(bands) * request.bandlength);
    std::vector<u8> output(std::size_t(tools::OutputFrameBytes(request, served.at(request.type))), 0x5A);

    auto camera = host::Camera::Open(request.type, request.camera_param, {0, 0, u8(request.mode_byte)});
    camera->Decompress(request.image, request.view, request.offset, source.data(), output.data(), request.flags,
                       request.bandlength);
    const auto table = camera->WorkTable();
    for (std::size_t at = UsedTableBytes(family); at < table.size(); ++at)
        if (table[at] != host::FreshTableByte) {
            std::fprintf(stderr, "work table byte %zu changed\n", at);
            std::abort();
        }
    return 0;
}
