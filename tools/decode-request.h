// What tavi-decode is asked to do, read from its command line, and the checks that
// refuse a request the decoders cannot serve.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavi-decompressor.h"

namespace tools {

struct DecodeRequest {
    int type = 0;
    int camera_param = 0;
    int mode_byte = 0;
    tavi_coord image{};
    tavi_coord view{};
    tavi_coord offset{};
    int flags = TAVI_FLAG_PLANAR;
    int bandlength = 0;
    std::optional<long> frames;  // every whole frame of the input when absent
    int fill = 0;
    std::string input;
    std::string output;
    std::optional<std::string> print_rom;  // "jade" or "onyx": print that ROM table instead
};

// A request that is not served: the one-line message and the exit status.
struct Refusal {
    std::string message;
    int status;
};

inline constexpr int ExitRefused = 2;
inline constexpr int ExitFileError = 1;

std::variant<DecodeRequest, Refusal> ParseDecodeArguments(const std::vector<std::string>& arguments);

enum class Family { Unknown, Opal, Jade, Onyx };
Family FamilyOf(int type);

// Geometry the decoders cannot serve, an unknown type: a refusal with its message.
std::optional<Refusal> CheckDecodeRequest(const DecodeRequest& request);

// Bytes of one compressed frame: (image.y + 3) / 4 bands of bandlength bytes.
long CompressedFrameBytes(const DecodeRequest& request);
// Bytes of the output frame in the layout the type and flags choose.
long OutputFrameBytes(const DecodeRequest& request);

}  // namespace tools
