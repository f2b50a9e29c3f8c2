// What tavi-encode is asked to do, read from its command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "command-line.h"

namespace tools {

struct EncodeRequest {
    int type = 645;
    int level = 2;
    int camera_param = 0;
    int mode_byte = DefaultModeByte;
    bool bayer = false;
    int bandlength = 0;  // 0: the camera's budget (Opal) or the longest band needs (Jade, Onyx)
    int width = 0;       // of raw YUV input (--size); 0 when not given
    int height = 0;
    std::string reference;  // empty: none written
    std::string input;
    std::string output;
};

// The type is not checked against the module's: the caller knows what it serves.
std::variant<EncodeRequest, Refusal> ParseEncodeArguments(const std::vector<std::string>& arguments);

}  // namespace tools
