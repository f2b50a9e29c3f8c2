// The desktop's decode of the frames that the shipped module object decodes on the
// handheld's processor (module_program.cpp): both must print module-frame-hashes.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "module_frame_cases.h"
#include "tavix-records.h"

namespace {

// Searches the Opal, Jade and Onyx families in that order and returns the first record whose type
// matches. It returns nullptr when no family holds the type, which the caller turns into a failed
// assertion that names the type.
const tavi_decompressor* RecordOf(s32 type)
{
    for (const std::span<tavi_decompressor> family : {std::span<tavi_decompressor>(Opal), std::span<tavi_decompressor>(Jade),
                                                      std::span<tavi_decompressor>(Onyx)})
        for (const tavi_decompressor& record : family)
            if (record.type == type)
                return &record;
    return nullptr;
}

TEST(ModuleFrameHashes, DesktopDecodesTheFramesAsTheHandheldsProcessorDoes)
{
    // All three buffers are allocated once at the largest sizes frame_cases declares and reused by
    // every case, so DecodeCase must fit each case within them.
    std::vector<u8> table(frame_cases::TableBytes), source(frame_cases::MaxSourceBytes),
        frame(frame_cases::MaxFrameBytes);
    std::ostringstream lines;
    for (const s32 type : frame_cases::Types) {
        const tavi_decompressor* record = RecordOf(type);
        ASSERT_NE(record, nullptr) << type;
        for (const s32 layout : frame_cases::Layouts)
            for (s32 n = 0; n < frame_cases::FramesPerLayout; ++n) {
                // Each line holds the type, the layout, OpalParams[n], the mode byte and the hash.
                // The int() cast prints the mode byte as a number rather than a character, and
                // "%08x" zero-pads the hash to eight lowercase hex digits.
                const u32 hash = frame_cases::DecodeCase(*record, layout, n, table.data(), source.data(), frame.data());
                char text[16];
                std::snprintf(text, sizeof text, "%08x", hash);
                lines << type << ' ' << layout << ' ' << frame_cases::OpalParams[n] << ' '
                      << int(frame_cases::ModeBytes[n]) << ' ' << text << '\n';
            }
    }
    // MODULE_FRAME_HASHES is a path supplied by the build. Because the whole text is compared, one
    // differing, missing or extra line fails the test.
    std::ifstream file(MODULE_FRAME_HASHES);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(lines.str(), expected.str());
}

}  // namespace
