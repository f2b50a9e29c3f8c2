#include "opal-encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "band-writer.h"
#include "tavi-opal-format.h"

namespace tools {
namespace {

using namespace opal;

// Block samples as the decoder's accumulators see them: block row r, column c at 4r + c.
using BlockSamples = std::array<int, 16>;

struct BlockTarget {
    BlockSamples samples;
    u32 level;
    s32 camera_param;
    bool doubled;    // luma of camera_param 4: the decoder doubles what it decodes
    bool last_v;     // the band's last V block: a dark flat top half would be replaced
};

constexpr double Scale = 1 << AccumulatorShift;

// Squared norm of a one-dimensional basis vector.
constexpr double BasisNorm(int frequency)
{
    double sum = 0;
    for (int sample = 0; sample < 4; ++sample)
        sum += double(Basis[frequency][sample]) * Basis[frequency][sample];
    return sum;
}

// Coefficients of the block in the decoder's scale, by scan position.
std::array<double, 16> Transform(const BlockSamples& samples, double gain)
{
    std::array<double, 16> coefficients{};
    for (int p = 0; p < 16; ++p) {
        double sum = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                sum += samples[std::size_t(4 * r + c)] * double(Basis[ScanU[p]][r]) * Basis[ScanV[p]][c];
        coefficients[std::size_t(p)] = sum * gain * Scale / (BasisNorm(ScanU[p]) * BasisNorm(ScanV[p]));
    }
    return coefficients;
}

const Code* FindCode(u32 run, int level)
{
    for (const Code& code : Codes)
        if (code.kind == CodeLevel && code.run == run && code.level == level)
            return &code;
    return nullptr;
}

// The largest level magnitude a level code offers for a run.
int LargestCodedLevel(u32 run) { return run == 1 ? 4 : run == 2 ? 2 : run == 3 ? 1 : 0; }

Token EscapeToken(u32 run, u32 width, int level)
{
    const u32 magnitude = u32(std::abs(level));
    return {nullptr, run - 1, width, magnitude | (level < 0 ? 1u << width : 0u)};
}

// Accumulators exactly as the decoder builds them.
struct Reconstruction {
    std::array<s32, 16> acc;

    Reconstruction(u32 dc, bool flat)
    {
        const s32 product = DcScale * s32(dc);
        const s32 rounded = std::min<s32>(255, (product + (1 << 14)) >> AccumulatorShift);
        acc.fill(flat ? rounded << AccumulatorShift : product);
    }
    void Add(int position, s32 value)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                acc[std::size_t(4 * r + c)] += value * Basis[ScanU[position]][r] * Basis[ScanV[position]][c];
    }
    bool ReplacedAsMissing() const
    {
        for (int i = 1; i < 8; ++i)
            if (acc[std::size_t(i)] != acc[0])
                return false;
        return acc[0] < DarkBlockLimit;
    }
    double Error(const BlockTarget& target) const
    {
        double error = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const s32 value = target.doubled ? s32(u32(acc[i]) << 1) : acc[i];
            const int sample = std::clamp(value >> AccumulatorShift, 0, 255);
            const double difference = sample - target.samples[i];
            error += difference * difference;
        }
        return error;
    }
};

double Mean(const BlockSamples& samples, double gain)
{
    double sum = 0;
    for (const int sample : samples)
        sum += sample;
    return sum / 16 * gain;
}

u32 DcFor(double value) { return u32(std::clamp(std::lround(value * Scale / DcScale), 0L, 511L)); }

std::optional<BlockCoding> Finish(BlockCoding coding, const Reconstruction& result, const BlockTarget& target)
{
    if (target.last_v && target.camera_param <= MaxPositionParam && result.ReplacedAsMissing())
        return std::nullopt;
    coding.bits = 11 + 2;
    for (const Token& token : coding.tokens)
        coding.bits += token.Bits();
    coding.error = result.Error(target);
    return coding;
}

std::optional<BlockCoding> FlatCoding(const BlockTarget& target, double gain)
{
    BlockCoding coding;
    coding.dc = DcFor(Mean(target.samples, gain));
    return Finish(coding, Reconstruction(coding.dc, true), target);
}

// Coefficients up to position `last` with selector k, each quantised to the nearest
// level the codes can carry at its run.
std::optional<BlockCoding> CoefficientCoding(const BlockTarget& target, const std::array<double, 16>& coefficients,
                                             double gain, u32 selector, int last, bool force_first)
{
    BlockCoding coding;
    coding.flat = false;
    coding.selector = selector;
    // The decoder truncates the coefficient path's DC: aim half a sample higher.
    coding.dc = DcFor(Mean(target.samples, gain) + 0.5 * gain);
    Reconstruction result(coding.dc, false);
    int position = (target.camera_param <= MaxPositionParam && coding.dc == 256) ? -1 : 0;

    auto place = [&](int p, int level, s32 step) {
        const u32 run = u32(p - position);
        const u32 width = bitzz[target.level][selector][p];
        const int largestEscape = (1 << width) - 1;
        if (const Code* code = FindCode(run, level)) {
            coding.tokens.push_back({code, 0, 0, 0});
        } else if (std::abs(level) <= largestEscape) {
            coding.tokens.push_back(EscapeToken(run, width, level));
        } else {
            // Too large for an escape here: the largest level either form carries.
            const int coded = LargestCodedLevel(run);
            const int magnitude = std::max(coded, largestEscape);
            if (magnitude == 0) {
                // Step to the position before with a zero escape, then a run-1 code.
                const u32 before = bitzz[target.level][selector][p - 1];
                coding.tokens.push_back(EscapeToken(run - 1, before, 0));
                level = std::clamp(level, -4, 4);
                coding.tokens.push_back({FindCode(1, level), 0, 0, 0});
            } else {
                level = level < 0 ? -magnitude : magnitude;
                if (magnitude == coded && coded >= largestEscape)
                    coding.tokens.push_back({FindCode(run, level), 0, 0, 0});
                else
                    coding.tokens.push_back(EscapeToken(run, width, level));
            }
        }
        result.Add(p, level * step);
        position = p;
    };

    for (int p = 1; p <= last; ++p) {
        const s32 step = s32(qzz[target.level][selector][p]);
        int level = int(std::lround(coefficients[std::size_t(p)] / step));
        if (force_first && p == 1 && level == 0)
            level = 1;
        if (level != 0)
            place(p, level, step);
    }
    if (coding.tokens.empty())
        return std::nullopt;  // a header followed by the end of block reads as a flat block
    return Finish(coding, result, target);
}

std::vector<BlockCoding> Candidates(const BlockTarget& target)
{
    const double gain = target.doubled ? 0.5 : 1.0;
    const auto coefficients = Transform(target.samples, gain);
    std::vector<BlockCoding> candidates;
    if (auto flat = FlatCoding(target, gain))
        candidates.push_back(*flat);
    for (u32 selector = 0; selector < 4; ++selector)
        for (const int last : {15, 9, 5, 2})
            if (auto coding = CoefficientCoding(target, coefficients, gain, selector, last, false))
                candidates.push_back(*coding);
    if (candidates.empty())  // only a dark flat last V block would do: give it a slope
        candidates.push_back(*CoefficientCoding(target, coefficients, gain, 3, 15, true));
    return candidates;
}

void WriteBlock(BandWriter& out, const BlockCoding& coding)
{
    out.Field(coding.selector, 2);
    out.Field(coding.dc, 9);
    WriteTokens(out, coding.tokens);
}

std::vector<BlockTarget> BandTargets(const YuvPicture& picture, int band, const OpalEncoding& encoding)
{
    const u32 lumaLevel = u32(encoding.level);
    std::vector<BlockTarget> targets;
    for (int block = 0; block < LumaBlocks; ++block) {
        BlockTarget target{{}, lumaLevel, encoding.camera_param, encoding.camera_param == DoubledLumaParam, false};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                target.samples[std::size_t(4 * r + c)] = picture.Luma(4 * block + c, 4 * band + r);
        targets.push_back(target);
    }
    // Chroma blocks alternate U and V; a block's first line holds rows 0 and 1 in turn,
    // its second line rows 3 and 2.
    for (int block = 0; block < ChromaBlocks; ++block) {
        const std::vector<u8>& plane = block % 2 ? picture.v : picture.u;
        BlockTarget target{{}, ChromaLevel[lumaLevel], encoding.camera_param, false, block == ChromaBlocks - 1};
        const int x0 = block / 2 * 8;
        for (int c = 0; c < 4; ++c) {
            const std::size_t column = std::size_t(c);
            target.samples[column] = picture.Chroma(plane, x0 + 2 * c, 2 * band);
            target.samples[4 + column] = picture.Chroma(plane, x0 + 2 * c + 1, 2 * band);
            target.samples[12 + column] = picture.Chroma(plane, x0 + 2 * c, 2 * band + 1);
            target.samples[8 + column] = picture.Chroma(plane, x0 + 2 * c + 1, 2 * band + 1);
        }
        targets.push_back(target);
    }
    return targets;
}

}  // namespace

int BandLength(const OpalEncoding& encoding)
{
    return encoding.bandlength > 0 ? encoding.bandlength : BudgetFor(encoding.camera_param);
}

std::vector<u8> EncodeOpalFrame(const YuvPicture& picture, const OpalEncoding& encoding)
{
    const int bandlength = BandLength(encoding);
    // The reader holds up to 3 bytes ahead of the bits it has used and tests the budget
    // before every code: keep a margin of 4 bytes below the budget, and within the band.
    const int usable = std::min(BudgetFor(encoding.camera_param) - 4, bandlength - 1);
    const u32 capacity = u32(std::max(usable, 0) * 8);
    std::vector<u8> frame;
    for (int band = 0; band < (picture.height + 3) / 4; ++band) {
        std::vector<std::vector<BlockCoding>> candidates;
        for (const BlockTarget& target : BandTargets(picture, band, encoding))
            candidates.push_back(Candidates(target));
        BandWriter out;
        out.Field(u32(encoding.level), 3);
        for (const BlockCoding* coding : ChooseCodings(candidates, 3, capacity))
            WriteBlock(out, *coding);
        const std::vector<u8> bytes = out.Bytes(std::size_t(bandlength));
        frame.insert(frame.end(), bytes.begin(), bytes.end());
    }
    return frame;
}

}  // namespace tools
