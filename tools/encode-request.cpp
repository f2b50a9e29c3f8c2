/*
 * Turns tavi-encode's command line into an EncodeRequest, checking each value's own range but
 * leaving the camera type unchecked. --bayer is the only switch, and every refusal carries the
 * tavi-encode name and exit status 2.
 */
#include "encode-request.h"

#include "yuv-picture.h"

namespace tools {
namespace {

constexpr int MaxLevel = 15;

const char* Usage = "usage: tavi-encode [--type N] [--level N] [--camera-param N] [--mode-byte N] [--bayer] "
                    "[--bandlength N] [--size WxH] [--reference FILE] INPUT OUTPUT";

Refusal Refuse(const std::string& message) { return tools::Refuse("tavi-encode", message); }

}  // namespace

std::variant<EncodeRequest, Refusal> ParseEncodeArguments(const std::vector<std::string>& arguments)
{
    EncodeRequest request;
    // Only --bayer stands alone, so "--bayer INPUT OUTPUT" keeps both file names, while any other
    // option takes the next argument.
    const auto split = SplitArguments("tavi-encode", arguments, {"--bayer"});
    if (const auto* refusal = std::get_if<Refusal>(&split))
        return *refusal;
    const auto& [options, files] = std::get<Arguments>(split);
    for (const auto& [option, value] : options) {
        bool read = true;
        if (option == "--type")
            read = ParseInt(value, request.type);
        else if (option == "--level")
            read = ParseInt(value, request.level) && request.level >= 0 && request.level <= MaxLevel;
        else if (option == "--camera-param")
            read = ParseInt(value, request.camera_param);
        else if (option == "--mode-byte")
            read = ParseInt(value, request.mode_byte) && request.mode_byte >= 0 && request.mode_byte <= 255;
        else if (option == "--bandlength")
            read = ParseInt(value, request.bandlength) && request.bandlength > 0;
        else if (option == "--bayer")
            request.bayer = true;
        else if (option == "--size")
            read = ParsePair(value, 'x', request.width, request.height) && request.width >= 2 &&
                   request.height >= 1 && request.width <= MaxPictureSide && request.height <= MaxPictureSide;
        else if (option == "--reference")
            read = !value.empty();
        else
            return Refuse("unknown option " + option + "; " + Usage);
        // The value is stored even when empty, but an empty value is then refused, so an empty
        // reference always means the option was not given.
        if (option == "--reference")
            request.reference = value;
        if (!read)
            return Refuse("bad value \"" + value + "\" for " + option);
    }
    if (files.size() != 2)
        return Refuse(Usage);
    request.input = files[0];
    request.output = files[1];
    return request;
}

}  // namespace tools
