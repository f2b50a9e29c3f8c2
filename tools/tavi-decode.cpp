// tavi-decode: decodes raw compressed camera frames through the module, driven by the
// host driver stand-in, and writes the output frame after every frame.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "decode-request.h"
#include "host-camera.h"
#include "host-driver.h"
#include "module-loader.h"
#include "tavi-jade-rom.h"
#include "tavi-jade.h"
#include "tavix-records.h"

namespace {

using tools::DecodeRequest;

// Room after the output frame for the rows a last band of four lines writes below a
// picture whose height is not a multiple of four (in the interleaved and Bayer
// layouts; the planar layout is refused such a view).
long OutputSlack(const DecodeRequest& request) { return 8L * request.view.x + 64; }
// The decoders may read a little past a band's budget; the input is followed by zeros.
constexpr long InputPadding = 4096;
constexpr long MaxInputBytes = 1L << 30;

int Fail(const std::string& message, int status)
{
    std::fprintf(stderr, "tavi-decode: %s\n", message.c_str());
    return status;
}

// The whole file, or false when it cannot be opened or read (a folder, say).
bool ReadWholeFile(const std::string& path, std::vector<u8>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    u8 chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

// Until the module's own records list the Jade and Onyx types, the tool registers a
// record for the type it decodes, for as long as it decodes.
class JadeRecordStandIn {
public:
    explicit JadeRecordStandIn(int type)
    {
        const tools::Family family = tools::FamilyOf(type);
        if ((family != tools::Family::Jade && family != tools::Family::Onyx) || host::FindDecompressor(type))
            return;
        const bool onyx = family == tools::Family::Onyx;
        record_ = {type,
                   jade::TableSize,
                   onyx ? tavix_init_decompress_Onyx : tavix_init_decompress_Jade,
                   onyx ? tavix_exit_decompress_Onyx : tavix_exit_decompress_Jade,
                   onyx ? tavix_decompress_Onyx : tavix_decompress_Jade,
                   lock_tavix,
                   unlock_tavix,
                   {nullptr, nullptr}};
        registered_ = tavi_register_decompressor(&record_) == 0;
    }
    ~JadeRecordStandIn()
    {
        if (registered_)
            tavi_unregister_decompressor(record_.type);
    }
    JadeRecordStandIn(const JadeRecordStandIn&) = delete;
    JadeRecordStandIn& operator=(const JadeRecordStandIn&) = delete;

private:
    tavi_decompressor record_{};
    bool registered_ = false;
};

// The family's ROM table words in index order, one a line, as six octal digits.
int PrintRom(const std::string& family)
{
    const bool jade = family == "jade";
    const u32* words = jade ? &JadeRomTable[0][0][0][0] : &OnyxRomTable[0][0][0][0];
    const std::size_t count = jade ? sizeof JadeRomTable / sizeof(u32) : sizeof OnyxRomTable / sizeof(u32);
    for (std::size_t at = 0; at < count; ++at)
        std::printf("%06o\n", words[at]);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Fail("cannot write the table", tools::ExitFileError);
}

int Decode(const DecodeRequest& request)
{
    if (const auto refusal = tools::CheckDecodeRequest(request)) {
        std::fprintf(stderr, "%s\n", refusal->message.c_str());
        return refusal->status;
    }
    std::vector<u8> source;
    if (!ReadWholeFile(request.input, source))
        return Fail("cannot read " + request.input, tools::ExitFileError);

    const long frameBytes = tools::CompressedFrameBytes(request);
    const long frames = request.frames.value_or(long(source.size()) / frameBytes);
    if (frames == 0 && !request.frames)
        return Fail(request.input + " holds no whole frame of " + std::to_string(frameBytes) + " bytes",
                    tools::ExitRefused);
    if (frames > MaxInputBytes / frameBytes)
        return Fail("too many frames", tools::ExitRefused);
    source.resize(std::max<std::size_t>(source.size(), std::size_t(frames * frameBytes)) + InputPadding);

    host::LoadModule();
    const JadeRecordStandIn standIn(request.type);
    auto camera = host::Camera::Open(request.type, request.camera_param, {0, 0, u8(request.mode_byte)});
    if (!camera || !camera->HasDecoder())
        return Fail("camera type " + std::to_string(request.type) + " has no decoder yet", tools::ExitRefused);

    std::FILE* output = std::fopen(request.output.c_str(), "wb");
    if (!output)
        return Fail("cannot write " + request.output, tools::ExitFileError);
    const long outputBytes = tools::OutputFrameBytes(request);
    std::vector<u8> frame(std::size_t(outputBytes + OutputSlack(request)), u8(request.fill));
    bool written = true;
    for (long n = 0; n < frames && written; ++n) {
        camera->Decompress(request.image, request.view, request.offset, source.data() + n * frameBytes,
                           frame.data(), request.flags, request.bandlength);
        written = std::fwrite(frame.data(), 1, std::size_t(outputBytes), output) == std::size_t(outputBytes);
    }
    written = std::fclose(output) == 0 && written;
    camera.reset();
    host::UnloadModule();
    return written ? 0 : Fail("cannot write " + request.output, tools::ExitFileError);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto parsed = tools::ParseDecodeArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* refusal = std::get_if<tools::Refusal>(&parsed)) {
        std::fprintf(stderr, "%s\n", refusal->message.c_str());
        return refusal->status;
    }
    const DecodeRequest& request = std::get<DecodeRequest>(parsed);
    return request.print_rom ? PrintRom(*request.print_rom) : Decode(request);
}
