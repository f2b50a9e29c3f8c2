// How a decompress fuzzer's input becomes a frame to decode: the input chooses the
// camera type of the family, the mode byte, camera_param, flags and a geometry the
// decoders serve, and the rest is the frame's bands. The fuzzers and the corpus check
// read inputs alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode-request.h"
#include "fuzz_input.h"
#include "served-types.h"

namespace fuzz {

struct Frame {
    tools::DecodeRequest request;
    std::vector<u8> source;  // exactly the frame's bands
};

// The least bytes per band an Opal camera sends: its decoder reads a band's whole budget.
inline int LeastBandLength(const std::string& family, int camera_param)
{
    return family == "Opal" ? (camera_param <= 4 ? 528 : 704) : 1;
}

// The camera types of a family that the loaded module serves.
inline std::vector<int> TypesOf(const std::string& family, const tools::ServedTypes& served)
{
    std::vector<int> types;
    for (const auto& [type, served_family] : served)
        if (served_family == tools::FamilyNamed(family))
            types.push_back(type);
    return types;
}

// None for an input that names a request the decoders refuse or too few bytes a band.
inline std::optional<Frame> FrameOf(const std::string& family, const std::vector<int>& types,
                                    const tools::ServedTypes& served, const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    tools::DecodeRequest request;
    request.type = types[in.Byte() % types.size()];
    request.mode_byte = in.Byte();
    request.camera_param = int(in.Byte()) - 16;
    request.flags = in.Byte() & 15;
    request.image = {16 * (1 + in.Byte() % 40), 1 + in.Byte() % 64};
    request.offset = {in.Byte() % 33, in.Byte() % 9};
    const int columns = family == "Opal" ? std::max(request.image.x, 352) : request.image.x;
    const int bandLines = 4 * ((request.image.y + 3) / 4);
    request.view = {request.offset.x + columns + in.Byte() % 17, request.offset.y + bandLines + in.Byte() % 5};
    if (tools::CheckDecodeRequest(request, served))
        return std::nullopt;

    const auto rest = in.Rest();
    const int bands = bandLines / 4;
    request.bandlength = int(rest.size() / std::size_t(bands));
    if (request.bandlength < LeastBandLength(family, request.camera_param))
        return std::nullopt;
    return Frame{request, std::vector<u8>(rest.begin(), rest.begin() + std::ptrdiff_t(bands) * request.bandlength)};
}

}  // namespace fuzz
