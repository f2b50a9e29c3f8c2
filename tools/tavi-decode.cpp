// tavi-decode: decodes raw compressed camera frames through the module, driven by the
// host driver stand-in, and writes the output frame after every frame.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "decode-request.h"
#include "host-camera.h"
#include "module-loader.h"
#include "output-file.h"
#include "png-file.h"
#include "served-types.h"
#include "tavi-jade-rom.h"
#include "tavi-layout.h"

namespace {

using tools::DecodeRequest;

// Room after the output frame for the rows a last band of four lines writes below a
// picture whose height is not a multiple of four (in the interleaved and Bayer
// layouts; the planar layout is refused such a view).
std::size_t OutputSlack(const DecodeRequest& request) { return 8 * std::size_t(request.view.x) + 64; }
// The decoders may read a little past a band's budget; the input is followed by zeros.
constexpr std::size_t InputPadding = 4096;

tools::FrameForm FormOf(const DecodeRequest& request, tools::Family family)
{
    switch (ChooseLayout(request.flags, family != tools::Family::Opal)) {
    case TaviLayout::Planar:
        return tools::FrameForm::Planar;
    case TaviLayout::Interleaved:
        return tools::FrameForm::Interleaved;
    case TaviLayout::Bayer:
        break;
    }
    return tools::FrameForm::Bayer;
}

int Fail(const std::string& message, int status)
{
    return tools::Report(tools::Refuse("tavi-decode", message, status));
}

// The module stays loaded for the whole run, as it would beside the host driver.
struct LoadedModule {
    int result = host::LoadModule();
    ~LoadedModule()
    {
        if (result == 0)
            host::UnloadModule();
    }
};

// The family's ROM table words in index order, one a line, as six octal digits: the
// table of the module the host loaded.
int PrintRom(const std::string& family)
{
    const LoadedModule module;
    if (module.result != 0)
        return Fail("cannot load the module " + host::DefaultModulePath() + ": " + host::LoadError(),
                    tools::ExitFileError);
    const bool jade = family == "jade";
    const auto* words = static_cast<const u32*>(host::ModuleSymbol(jade ? "JadeRomTable" : "OnyxRomTable"));
    if (!words)
        return Fail("the loaded module has no " + family + " ROM table", tools::ExitFileError);
    const std::size_t count = std::size_t(jade ? JadeCompressionIndexes : OnyxCompressionIndexes) * 2 * 16 * 8;
    for (std::size_t at = 0; at < count; ++at)
        std::printf("%06o\n", words[at]);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Fail("cannot write the table: " + tools::SystemReason(), tools::ExitFileError);
}

int Decode(const DecodeRequest& request)
{
    const LoadedModule module;
    if (module.result != 0)
        return Fail("cannot load the module " + host::DefaultModulePath() + ": " + host::LoadError(),
                    tools::ExitFileError);
    const tools::ServedTypes served = tools::ServedByHost();
    if (const auto refusal = tools::CheckDecodeRequest(request, served))
        return tools::Report(*refusal);
    // With --frames only those frames are read; otherwise the whole input, bounded.
    const std::int64_t frameBytes = tools::CompressedFrameBytes(request);
    if (request.frames && *request.frames > tools::MaxInputBytes / frameBytes)
        return Fail("too many frames: more than " + std::to_string(tools::MaxInputBytes) + " bytes of input",
                    tools::ExitRefused);
    const std::int64_t limit = request.frames ? frameBytes * *request.frames : tools::MaxInputBytes;
    tools::ReadResult input = tools::ReadFileBounded(request.input, limit, !request.frames);
    if (input.error)
        return Fail(*input.error, tools::ExitFileError);
    std::vector<u8>& source = input.bytes;
    const std::int64_t frames = request.frames.value_or(std::int64_t(source.size()) / frameBytes);
    if (frames == 0)
        return Fail(request.input + " holds no whole frame of " + std::to_string(frameBytes) + " bytes",
                    tools::ExitRefused);
    source.resize(std::size_t(frames * frameBytes) + InputPadding);

    auto camera = host::Camera::Open(request.type, request.camera_param, {0, 0, u8(request.mode_byte)});
    if (!camera || !camera->HasDecoder())
        return Fail("camera type " + std::to_string(request.type) + " has no decoder", tools::ExitRefused);

    tools::OutputFile output(request.output);
    const tools::Family family = served.at(request.type);
    const std::size_t outputBytes = std::size_t(tools::OutputFrameBytes(request, family));
    std::vector<u8> frame(outputBytes + OutputSlack(request), u8(request.fill));
    for (std::int64_t n = 0; n < frames && !output.Error(); ++n) {
        camera->Decompress(request.image, request.view, request.offset, source.data() + n * frameBytes,
                           frame.data(), request.flags, request.bandlength);
        output.Write(frame.data(), outputBytes);
    }
    if (output.Error())
        return Fail(*output.Error(), tools::ExitFileError);
    // The picture is written whole beside its name before either file is put in place.
    std::optional<tools::OutputFile> picture;
    if (!request.png.empty()) {
        const auto png = tools::EncodePng(tools::RgbFromFrame(frame.data(), outputBytes, request.view.x,
                                                              request.view.y, FormOf(request, family)));
        if (const auto* reason = std::get_if<std::string>(&png))
            return Fail("cannot make " + request.png + ": " + *reason, tools::ExitFileError);
        const auto& bytes = std::get<std::vector<u8>>(png);
        picture.emplace(request.png).Write(bytes.data(), bytes.size());
        if (picture->Error())
            return Fail(*picture->Error(), tools::ExitFileError);
    }
    if (!output.Commit())
        return Fail(*output.Error(), tools::ExitFileError);
    return !picture || picture->Commit() ? 0 : Fail(*picture->Error(), tools::ExitFileError);
}

int Run(int argc, char** argv)
{
    const auto parsed = tools::ParseDecodeArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* refusal = std::get_if<tools::Refusal>(&parsed))
        return tools::Report(*refusal);
    const DecodeRequest& request = std::get<DecodeRequest>(parsed);
    return request.print_rom ? PrintRom(*request.print_rom) : Decode(request);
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
