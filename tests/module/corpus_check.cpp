// Decodes a decompress fuzzer's corpus with the module and with the plain decoders
// (reference/), and names every input whose output frames differ. The fuzzers run on
// the desktop; this brings their corpus to any build, the handheld's under qemu too,
// whose decoders take paths of their own.
//
//   corpus_check FAMILY PATH...   FAMILY is Opal, Jade or Onyx; a PATH is an input
//                                 file or a folder of them
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_frame.h"
#include "host-camera.h"
#include "module-loader.h"
#include "plain_jade.h"
#include "plain_opal.h"

namespace {

std::vector<u8> Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr u8 Fill = 0x5A;

// Whether the module's frame equals the plain decoder's; true for an input the
// decoders refuse.
bool Agrees(const std::string& family, const std::vector<int>& types, const tools::ServedTypes& served,
            const std::vector<u8>& input, bool& decoded)
{
    const auto frame = fuzz::FrameOf(family, types, served, input.data(), input.size());
    decoded = bool(frame);
    if (!frame)
        return true;
    const tools::DecodeRequest& r = frame->request;
    const std::size_t bytes = std::size_t(tools::OutputFrameBytes(r, served.at(r.type)));
    std::vector<u8> fast(bytes, Fill), plain(bytes, Fill);

    auto camera = host::Camera::Open(r.type, r.camera_param, {0, 0, u8(r.mode_byte)});
    // The plain decoder starts from the table as the camera's init left it.
    std::vector<u8> table(camera->WorkTable().begin(), camera->WorkTable().end());
    camera->Decompress(r.image, r.view, r.offset, frame->source.data(), fast.data(), r.flags, r.bandlength);
    if (family == "Opal") {
        // The module reads zero bits past the frame; the plain decoder reads a band's
        // whole budget and look-ahead, so it gets them as zero bytes.
        std::vector<u8> padded = frame->source;
        padded.resize(padded.size() + opal::LongBudget + 2);
        plain::DecompressOpal(&r.image, &r.view, &r.offset, padded.data(), plain.data(), r.flags,
                              reinterpret_cast<opal::CameraTable*>(table.data()), r.bandlength);
    } else {
        plain::DecompressFrame(r.image, r.view, r.offset, frame->source.data(), plain.data(), r.flags,
                               reinterpret_cast<const jade_table*>(table.data()), r.bandlength);
    }
    return fast == plain;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: corpus_check Opal|Jade|Onyx PATH...\n");
        return 2;
    }
    const std::string family = argv[1];
    if (host::LoadModule() != 0) {
        std::fprintf(stderr, "cannot load the module: %s\n", host::LoadError().c_str());
        return 1;
    }
    const tools::ServedTypes served = tools::ServedByHost();
    const std::vector<int> types = fuzz::TypesOf(family, served);
    if (types.empty()) {
        std::fprintf(stderr, "the module registers no %s type\n", family.c_str());
        return 2;
    }
    // The plain Opal decoder's own tables, and the module-wide ones of the linked copy.
    plain::BuildOpalTables();
    opal::CameraTable scratch{};
    tavix_init_decompress_Opal(645, 0, nullptr, &scratch);

    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    int decoded_count = 0, differing = 0;
    for (const auto& path : inputs) {
        bool decoded = false;
        if (!Agrees(family, types, served, Read(path), decoded)) {
            std::printf("differs: %s\n", path.c_str());
            ++differing;
        }
        decoded_count += decoded;
    }
    std::printf("%s: %zu inputs, %d decoded, %d differ\n", family.c_str(), inputs.size(), decoded_count, differing);
    host::UnloadModule();
    return differing == 0 ? 0 : 1;
}
