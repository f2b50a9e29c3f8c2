// tavi-encode: turns a picture (PNG, binary PPM, or raw YUV 4:2:0 frames) into compressed
// bands that tavi-decode and the module decode back into a likeness of it: Opal bands
// (types 645 and 646, pictures 352 samples wide) or Jade and Onyx bands (the other
// types, widths a positive multiple of 16), the latter as YUV 4:2:0 or, with --bayer,
// as a raw Bayer mosaic. Jade and Onyx bands are as long as the longest band needs
// unless --bandlength is given; the length is printed as "bandlength N".
//
//   tavi-encode [--type N] [--level N] [--camera-param N] [--mode-byte N] [--bayer]
//               [--bandlength N] [--size WxH] [--reference FILE] INPUT OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "decode-request.h"
#include "encode-request.h"
#include "jade-encoder.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "output-file.h"
#include "png-file.h"
#include "served-types.h"
#include "tavi-opal-format.h"

namespace {

// A band of nothing but flat Opal blocks takes 216 bytes.
constexpr int MinOpalBandLength = 224;
using tools::ExitFileError;
using tools::ExitRefused;
constexpr int MaxOpalLevel = 7;

using Parts = std::vector<std::vector<u8>>;

// The types the loaded module serves, as the records it registers tell them.
const tools::ServedTypes& Served()
{
    static const tools::ServedTypes served = tools::ServedByHost();
    return served;
}

tools::Family FamilyOf(int type)
{
    const auto found = Served().find(type);
    return found == Served().end() ? tools::Family::Unknown : found->second;
}

int Fail(const std::string& message, int status)
{
    return tools::Report(tools::Refuse("tavi-encode", message, status));
}

void WriteParts(tools::OutputFile& file, const Parts& parts)
{
    for (const auto& part : parts)
        file.Write(part.data(), part.size());
}

// What the chosen family cannot carry, or nothing.
std::string CheckFits(const tools::EncodeRequest& options, const tools::YuvPicture& picture)
{
    if (FamilyOf(options.type) == tools::Family::Opal) {
        const int maxLines = opal::SavedBlockSlots * 4;
        if (picture.width != opal::BandWidth || picture.height > maxLines)
            return "an Opal picture is 352 samples wide and at most " + std::to_string(maxLines) + " lines high";
        if (options.level > MaxOpalLevel)
            return "an Opal level is 0 to " + std::to_string(MaxOpalLevel);
        if (options.bayer)
            return "Opal cameras send no Bayer mosaic";
        if (options.bandlength && options.bandlength < MinOpalBandLength)
            return "an Opal band needs at least " + std::to_string(MinOpalBandLength) + " bytes";
        return "";
    }
    if (picture.width % 16 != 0)
        return "a Jade or Onyx picture is a positive multiple of 16 samples wide";
    return "";
}

// What tavi-decode would refuse of `frames` frames of `bands` bands of `bandlength`
// bytes (a frame or a file too long for it), or nothing; asked before encoding when the
// band length is known, and of the length the Jade encoder chose after.
std::string CheckLength(std::int64_t frames, std::int64_t bands, std::int64_t bandlength)
{
    const std::int64_t frameBytes = bands * bandlength;
    if (frameBytes > tools::MaxFrameBytes)
        return "a frame of " + std::to_string(frameBytes) + " bytes is more than " + std::to_string(tools::MaxFrameBytes);
    if (frameBytes > 0 && frames > tools::MaxInputBytes / frameBytes)
        return std::to_string(frames) + " frames of " + std::to_string(frameBytes) + " bytes are more than " +
               std::to_string(tools::MaxInputBytes) + " bytes, more than tavi-decode reads";
    return "";
}

// The band length asked for, or the Opal budget; none when the Jade encoder chooses it.
std::optional<int> ChosenBandLength(const tools::EncodeRequest& options)
{
    if (FamilyOf(options.type) == tools::Family::Opal)
        return tools::BandLength({options.level, options.camera_param, options.bandlength});
    return options.bandlength > 0 ? std::optional<int>(options.bandlength) : std::nullopt;
}

// The encoded frames and the reference planes (or mosaics) they were made from.
int Encode(const tools::EncodeRequest& options, const std::vector<tools::YuvPicture>& pictures)
{
    Parts encoded, reference;
    if (FamilyOf(options.type) == tools::Family::Opal) {
        const tools::OpalEncoding encoding{options.level, options.camera_param, options.bandlength};
        for (const tools::YuvPicture& picture : pictures) {
            encoded.push_back(tools::EncodeOpalFrame(picture, encoding));
            reference.insert(reference.end(), {picture.y, picture.u, picture.v});
        }
    } else {
        const tools::JadeEncoding encoding{options.type, options.mode_byte, options.level, options.bandlength};
        std::vector<tools::JadeFrame> frames;
        for (const tools::YuvPicture& picture : pictures) {
            std::optional<tools::JadeFrame> frame;
            if (options.bayer) {
                const tools::BayerMosaic mosaic = tools::MosaicFromPicture(picture);
                frame = tools::EncodeJadeFrame(mosaic, encoding);
                reference.push_back(mosaic.samples);
            } else {
                frame = tools::EncodeJadeFrame(picture, encoding);
                reference.insert(reference.end(), {picture.y, picture.u, picture.v});
            }
            if (!frame)
                return Fail("camera type " + std::to_string(options.type) + " has no encoder", ExitRefused);
            frames.push_back(std::move(*frame));
        }
        // Every frame of a file shares one band length: the longest any of them needs.
        int bandlength = 0;
        for (const tools::JadeFrame& frame : frames)
            bandlength = std::max(bandlength, frame.bandlength);
        const std::int64_t bands = (pictures[0].height + 3) / 4;
        if (const std::string refusal = CheckLength(std::int64_t(frames.size()), bands, bandlength); !refusal.empty())
            return Fail(refusal, ExitRefused);
        for (const tools::JadeFrame& frame : frames)
            encoded.push_back(tools::WithBandLength(frame, bandlength).bytes);
        std::printf("bandlength %d\n", bandlength);
    }
    // Both files are written whole beside their names before either is put in place.
    tools::OutputFile output(options.output);
    WriteParts(output, encoded);
    std::optional<tools::OutputFile> referenceFile;
    if (!options.reference.empty())
        WriteParts(referenceFile.emplace(options.reference), reference);
    const std::vector<tools::OutputFile*> files = {&output, referenceFile ? &*referenceFile : nullptr};
    for (tools::OutputFile* file : files)
        if (file && file->Error())
            return Fail(*file->Error(), ExitFileError);
    for (tools::OutputFile* file : files)
        if (file && !file->Commit())
            return Fail(*file->Error(), ExitFileError);
    return 0;
}

int Run(int argc, char** argv)
{
    const auto parsed = tools::ParseEncodeArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* refusal = std::get_if<tools::Refusal>(&parsed))
        return tools::Report(*refusal);
    const tools::EncodeRequest& options = std::get<tools::EncodeRequest>(parsed);
    // The types served are those the loaded module registers; it stays loaded until the end.
    if (host::LoadModule() != 0)
        return Fail("cannot load the module " + host::DefaultModulePath() + ": " + host::LoadError(), ExitFileError);
    if (FamilyOf(options.type) == tools::Family::Unknown)
        return Fail(tools::UnknownType(options.type, Served()), ExitRefused);

    const std::string& input = options.input;
    const tools::ReadResult read = tools::ReadFileBounded(input, tools::MaxInputBytes, true);
    if (read.error)
        return Fail(*read.error, ExitFileError);
    std::vector<tools::YuvPicture> pictures;
    if (tools::LooksLikePng(read.bytes)) {
        auto png = tools::DecodePng(read.bytes, tools::MaxPictureSide);
        if (const auto* reason = std::get_if<std::string>(&png))
            return Fail("cannot read " + input + ": " + *reason, ExitFileError);
        const tools::RgbPicture& rgb = std::get<tools::RgbPicture>(png);
        if (rgb.width < 2)
            return Fail(input + " is 1 pixel wide; a picture is at least 2", ExitRefused);
        pictures.push_back(tools::FromRgb(rgb.width, rgb.height, rgb.rgb));
    } else if (read.bytes.size() >= 2 && read.bytes[0] == 'P' && read.bytes[1] == '6') {
        auto picture = tools::ParsePpm(read.bytes);
        if (!picture)
            return Fail(input + " is not a binary PPM with 8-bit samples of at most " +
                            std::to_string(tools::MaxPictureSide) + " pixels each way",
                        ExitFileError);
        pictures.push_back(std::move(*picture));
    } else {
        if (options.width <= 0 || options.height <= 0)
            return Fail("raw YUV input needs --size WxH", ExitRefused);
        pictures = tools::YuvFramesFrom(read.bytes, options.width, options.height);
    }
    if (pictures.empty())
        return Fail(input + " holds no whole frame", ExitRefused);
    if (const std::string refusal = CheckFits(options, pictures[0]); !refusal.empty())
        return Fail(refusal, ExitRefused);
    if (const std::optional<int> bandlength = ChosenBandLength(options)) {
        const std::int64_t bands = (pictures[0].height + 3) / 4;
        if (const std::string refusal = CheckLength(std::int64_t(pictures.size()), bands, *bandlength); !refusal.empty())
            return Fail(refusal, ExitRefused);
    }
    return Encode(options, pictures);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", tools::ExitFileError);
    }
}
