// What tavi-decode is asked to do, read from its command line, and the checks that
// refuse a request the decoders cannot serve.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "command-line.h"
#include "tavi-decompressor.h"

namespace tools {

struct DecodeRequest {
    int type = 0;
    int camera_param = 0;
    int mode_byte = DefaultModeByte;
    tavi_coord image{};
    tavi_coord view{};
    tavi_coord offset{};
    int flags = TAVI_FLAG_PLANAR;
    int bandlength = 0;
    std::optional<std::int64_t> frames;  // 1 or more; every whole frame of the input when absent
    int fill = 0;
    std::string input;
    std::string output;
    std::string png;  // when not empty: the last frame decoded, as a colour picture
    std::optional<std::string> print_rom;  // "jade" or "onyx": print that ROM table instead
};

std::variant<DecodeRequest, Refusal> ParseDecodeArguments(const std::vector<std::string>& arguments);

enum class Family { Unknown, Opal, Jade, Onyx };
// The family a module's record array is named after: "Opal", "Jade" or "Onyx".
Family FamilyNamed(const std::string& name);

// The camera types the loaded module has registered, each with its family, as the host
// driver reports them (served-types.h asks it).
using ServedTypes = std::map<int, Family>;

// "unknown camera type N (known: ...)", naming the types served.
std::string UnknownType(int type, const ServedTypes& served);

// A type the module does not serve, geometry its decoders cannot serve: a refusal with
// its message.
std::optional<Refusal> CheckDecodeRequest(const DecodeRequest& request, const ServedTypes& served);

// The largest compressed frame served, and the most input read.
inline constexpr std::int64_t MaxFrameBytes = std::int64_t(1) << 30;
inline constexpr std::int64_t MaxInputBytes = std::int64_t(1) << 30;

// Bytes of one compressed frame: (image.y + 3) / 4 bands of bandlength bytes.
std::int64_t CompressedFrameBytes(const DecodeRequest& request);
// Bytes of the output frame in the layout the family and flags choose.
std::int64_t OutputFrameBytes(const DecodeRequest& request, Family family);

}  // namespace tools
