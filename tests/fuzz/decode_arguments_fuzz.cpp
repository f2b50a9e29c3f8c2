// tavi-decode's command line, hostile: the input is the argument list, one argument a
// line. Parsing and checking never overflow; the sizes of an accepted request are the
// exact products of its geometry; and a request the checks accept decodes a frame of
// zeros inside buffers of exactly its sizes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decode-request.h"
#include "host-camera.h"
#include "host-driver.h"
#include "module-loader.h"
#include "served-types.h"

namespace {

// Large accepted requests are checked but not decoded, to keep every run fast.
constexpr long long MaxDecodedBytes = 1 << 22;

tools::ServedTypes served;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // FUZZ_MODULE_PATH: the module file of the SSE2 path, or of the plain path.
    Require(host::LoadModule(FUZZ_MODULE_PATH) == 0, "cannot load the module");
    served = tools::ServedByHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] == '\n')
            arguments.emplace_back();
        else
            arguments.back() += char(data[at]);
    }
    const auto parsed = tools::ParseDecodeArguments(arguments);
    const auto* request = std::get_if<tools::DecodeRequest>(&parsed);
    if (!request || request->print_rom || tools::CheckDecodeRequest(*request, served))
        return 0;

    const long long bands = (static_cast<long long>(request->image.y) + 3) / 4;
    const long long frameBytes = bands * request->bandlength;
    const long long pixels = static_cast<long long>(request->view.x) * request->view.y;
    Require(tools::CompressedFrameBytes(*request) == frameBytes, "compressed frame size overflows");
    const tools::Family family = served.at(request->type);
    const long long outputBytes = tools::OutputFrameBytes(*request, family);
    Require(outputBytes == pixels || outputBytes == pixels * 3 / 2, "output frame size overflows");
    if (frameBytes > MaxDecodedBytes || outputBytes > MaxDecodedBytes)
        return 0;

    // The tool pads its input and output; without that padding, only geometries whose
    // whole bands lie inside the view and whose bands cover an Opal budget are safe.
    const long long bandLines = 4 * bands;
    const bool opal = family == tools::Family::Opal;
    const int budget = request->camera_param <= 4 ? 528 : 704;
    if (request->offset.y + bandLines > request->view.y || (opal && request->bandlength < budget))
        return 0;
    const std::vector<u8> source(static_cast<std::size_t>(frameBytes));
    std::vector<u8> output(static_cast<std::size_t>(outputBytes));
    auto camera = host::Camera::Open(request->type, request->camera_param, {0, 0, u8(request->mode_byte)});
    Require(camera != nullptr, "an accepted type has no record");
    camera->Decompress(request->image, request->view, request->offset, source.data(), output.data(),
                       request->flags, request->bandlength);
    return 0;
}
