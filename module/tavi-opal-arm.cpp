// What the handheld's Opal path takes from the plain path out of line: the blocks that
// leave 0..255, rare but for frames of large escapes, which tavi-opal-arm.S hands here
// (their accumulators made whole by the plain path's transform, then clamped), and the
// accumulators of the blocks that need them whole.
#include "tavi-opal-arm.h"

namespace opal {
namespace {

template <u32 ColumnCount, class Lanes>
void PackClamped(u32* coef, u32 last_extra, u8* out, s32 line)
{
    u32 acc[16];
    plain::BlockFromCoefficients<ColumnCount>(coef, acc);
    acc[15] += last_extra;
    PackedSamples samples;
    PackAccumulators<Lanes>(acc, samples);
    Lanes::Store(out, line, samples.word);
}

}  // namespace
}  // namespace opal

// Each as its routine in tavi-opal-arm.S: the same arguments, as they came.
#define TAVI_OPAL_ARM_CLAMP(NAME, COLUMNS, LANES)                                                                   \
    extern "C" [[gnu::visibility("hidden")]] void NAME(u32* coef, u32 last_extra, u8* out, s32 line)               \
    {                                                                                                              \
        opal::PackClamped<COLUMNS, opal::LANES>(coef, last_extra, out, line);                                      \
    }
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_luma1, 1, LumaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_luma2, 2, LumaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_luma3, 3, LumaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_luma4, 4, LumaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_chroma2, 2, ChromaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_chroma3, 3, ChromaLanes)
TAVI_OPAL_ARM_CLAMP(tavi_opal_arm_clamp_chroma4, 4, ChromaLanes)

extern "C" [[gnu::visibility("hidden")]] void tavi_opal_arm_accumulate(u32 column_count, u32* coef, u32 last_extra,
                                                                      u32* acc)
{
    opal::plain::Accumulate(column_count, coef, last_extra, acc);
}
