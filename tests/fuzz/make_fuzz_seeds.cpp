// Writes the fuzzers' seed inputs: well-formed frames made by the encoders, behind the
// choice bytes that select their geometry, and well-formed tavi-decode command lines.
//   make_fuzz_seeds FAMILY DIR     (FAMILY: Opal, Jade, Onyx or arguments)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "jade-encoder.h"
#include "module-loader.h"
#include "opal-encoder.h"
#include "test-picture.h"

namespace {

void Write(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// The choice bytes the decompress fuzzer reads first, for a picture at the view's origin.
std::vector<u8> Choices(int typeIndex, int modeByte, int cameraParam, int flags, int width, int height)
{
    return {u8(typeIndex), u8(modeByte), u8(cameraParam + 16), u8(flags), u8(width / 16 - 1), u8(height - 1),
            0, 0, 0, 0};
}

void OpalSeeds(const std::string& dir)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(352, 32);
    int n = 0;
    for (const int level : {0, 3, 7})
        for (const int cameraParam : {0, 4, 100})
            for (const int flags : {0, 1}) {
                const tools::OpalEncoding encoding{level, cameraParam, 0};
                std::vector<u8> seed = Choices(n % 2, 0, cameraParam, flags, 352, 32);
                const std::vector<u8> frame = tools::EncodeOpalFrame(picture, encoding);
                seed.insert(seed.end(), frame.begin(), frame.end());
                Write(dir + "/opal-" + std::to_string(n++), seed);
            }
}

// Jade or Onyx frames of a 64x16 picture in the three output forms, at a few mode bytes and levels.
void JadeSeeds(const std::string& dir, int type, const std::string& stem)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(64, 16);
    int n = 0;
    for (const int modeByte : {4, 2, 6, 127, 255})
        for (const int level : {0, 8, 14})
            for (const int flags : {0, 1, 8}) {
                const tools::JadeEncoding encoding{type, modeByte, level, 0};
                const auto frame = flags == 8 ? tools::EncodeJadeFrame(tools::MosaicFromPicture(picture), encoding)
                                              : tools::EncodeJadeFrame(picture, encoding);
                if (!frame)
                    continue;
                std::vector<u8> seed = Choices(n % 3, modeByte, 0, flags, 64, 16);
                seed.insert(seed.end(), frame->bytes.begin(), frame->bytes.end());
                Write(dir + "/" + stem + "-" + std::to_string(n++), seed);
            }
}

void ArgumentSeeds(const std::string& dir)
{
    const char* const lines[] = {
        "--type\n645\n--image\n352x288\n--bandlength\n704\nin\nout",
        "--type\n680\n--mode-byte\n4\n--image\n320x240\n--view\n352x288\n--offset\n16,8\n--flags\n8\n--bandlength\n600\nin\nout",
        "--type\n750\n--image\n640x480\n--flags\n0\n--bandlength\n1000\n--frames\n2\nin\nout",
        "--print-rom\njade",
    };
    int n = 0;
    for (const char* line : lines) {
        const std::string text = line;
        Write(dir + "/arguments-" + std::to_string(n++), std::vector<u8>(text.begin(), text.end()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds Opal|Jade|Onyx|arguments DIR\n");
        return 2;
    }
    // The Jade encoder takes its camera table from the module the host loads.
    if (host::LoadModule() != 0) {
        std::fprintf(stderr, "cannot load the module: %s\n", host::LoadError().c_str());
        return 1;
    }
    const std::string family = argv[1];
    if (family == "Opal")
        OpalSeeds(argv[2]);
    else if (family == "Jade")
        JadeSeeds(argv[2], 680, "jade");
    else if (family == "Onyx")
        JadeSeeds(argv[2], 730, "onyx");
    else if (family == "arguments")
        ArgumentSeeds(argv[2]);
    else
        return 2;
    return 0;
}
