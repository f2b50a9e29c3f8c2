// tavi-encode: turns a 352-wide picture (binary PPM, or raw YUV 4:2:0 frames) into
// Opal bands that tavi-decode and the module decode back into a likeness of it.
//
//   tavi-encode [--level N] [--camera-param N] [--bandlength N] [--size WxH]
//               [--reference FILE] INPUT OUTPUT
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "opal-encoder.h"
#include "tavi-opal-format.h"

namespace {

// A band of nothing but flat blocks takes 216 bytes.
constexpr int MinBandLength = 224;
constexpr int ExitRefused = 2;
constexpr int ExitFileError = 1;

int Fail(const std::string& message, int status)
{
    std::fprintf(stderr, "tavi-encode: %s\n", message.c_str());
    return status;
}

bool ParseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

bool WriteFrames(const std::string& path, const std::vector<std::vector<u8>>& parts)
{
    std::ofstream file(path, std::ios::binary);
    for (const auto& part : parts)
        file.write(reinterpret_cast<const char*>(part.data()), std::streamsize(part.size()));
    return bool(file.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    tools::OpalEncoding encoding;
    int width = 0, height = 0;
    std::string reference;
    std::vector<std::string> files;
    for (int at = 1; at < argc; ++at) {
        const std::string option = argv[at];
        if (option.rfind("--", 0) != 0) {
            files.push_back(option);
            continue;
        }
        if (at + 1 >= argc)
            return Fail(option + " needs a value", ExitRefused);
        const std::string value = argv[++at];
        bool read = true;
        if (option == "--level")
            read = ParseInt(value, encoding.level) && encoding.level >= 0 && encoding.level <= 7;
        else if (option == "--camera-param")
            read = ParseInt(value, encoding.camera_param);
        else if (option == "--bandlength")
            read = ParseInt(value, encoding.bandlength) && encoding.bandlength >= MinBandLength;
        else if (option == "--size") {
            const auto split = value.find('x');
            read = split != std::string::npos && ParseInt(value.substr(0, split), width) &&
                   ParseInt(value.substr(split + 1), height);
        } else if (option == "--reference")
            reference = value;
        else
            return Fail("unknown option " + option, ExitRefused);
        if (!read)
            return Fail("bad value \"" + value + "\" for " + option, ExitRefused);
    }
    if (files.size() != 2)
        return Fail("usage: tavi-encode [--level N] [--camera-param N] [--bandlength N] [--size WxH] "
                    "[--reference FILE] INPUT OUTPUT",
                    ExitRefused);

    std::ifstream probe(files[0], std::ios::binary);
    if (!probe)
        return Fail("cannot read " + files[0], ExitFileError);
    char magic[2] = {};
    probe.read(magic, 2);
    std::vector<tools::YuvPicture> pictures;
    if (magic[0] == 'P' && magic[1] == '6') {
        auto picture = tools::ReadPpm(files[0]);
        if (!picture)
            return Fail(files[0] + " is not a binary PPM with 8-bit samples", ExitFileError);
        pictures.push_back(std::move(*picture));
    } else {
        if (width <= 0 || height <= 0)
            return Fail("raw YUV input needs --size WxH", ExitRefused);
        auto frames = tools::ReadYuvFrames(files[0], width, height);
        if (!frames)
            return Fail("cannot read " + files[0], ExitFileError);
        pictures = std::move(*frames);
    }
    if (pictures.empty())
        return Fail(files[0] + " holds no whole frame", ExitRefused);
    const int maxLines = opal::SavedBlockSlots * 4;
    if (pictures[0].width != opal::BandWidth || pictures[0].height > maxLines)
        return Fail("an Opal picture is 352 samples wide and at most " + std::to_string(maxLines) + " lines high",
                    ExitRefused);

    std::vector<std::vector<u8>> encoded, planes;
    for (const tools::YuvPicture& picture : pictures) {
        encoded.push_back(tools::EncodeOpalFrame(picture, encoding));
        planes.insert(planes.end(), {picture.y, picture.u, picture.v});
    }
    if (!WriteFrames(files[1], encoded))
        return Fail("cannot write " + files[1], ExitFileError);
    if (!reference.empty() && !WriteFrames(reference, planes))
        return Fail("cannot write " + reference, ExitFileError);
    return 0;
}
