#include "jade-encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "tavi-jade.h"
#include "band-writer.h"
#include "tavi-opal-format.h"

namespace tools {
namespace {

// The transform's basis, scan order and AC codes are the same as the Opal format's.
using opal::Basis;
using opal::Code;
using opal::Codes;
using opal::EscapeRunBits;
using opal::ScanU;
using opal::ScanV;

constexpr int Positions = 16;
constexpr int LumaPass = 0;
constexpr int ChromaPass = 1;
constexpr u32 FirstBlockType = 2;  // types 0 and 1 cannot be written: their first two bits read as flat
constexpr u32 LastBlockType = 7;
constexpr int LookAheadBytes = 2;  // the reader may fetch this far past a band's last used byte
constexpr s32 DcWeight = 31684;    // K0 * K0

// Block samples and accumulators, block row r and column c at 4r + c.
using BlockSamples = std::array<int, Positions>;

// The camera's decoding table, built by the module's set-up.
class CameraTable {
public:
    // The set-up leaves the table as it was for a type outside the two families: the
    // DC width stays 0.
    explicit CameraTable(const JadeEncoding& encoding) : table_(std::make_unique<jade_table>())
    {
        const u8 modeBytes[3] = {0, 0, u8(encoding.mode_byte)};
        tavi_init_decompress_common(encoding.type, modeBytes, table_.get());
    }
    bool Built() const { return table_->dcBits != 0; }
    u32 DcBits() const { return table_->dcBits; }
    u32 DcMask() const { return table_->dcMask; }
    int ScaleShift() const { return table_->scaleShift; }
    s32 DcStart(u32 dc) const { return table_->dcTable[dc]; }
    s32 DcFlat(u32 dc) const { return table_->dcFlatTable[dc]; }
    u32 Shift(int pass, int level, u32 type, int position) const
    {
        return table_->escapeTable[pass][level][type][position][escShift];
    }
    u32 EscapeWidth(int pass, int level, u32 type, int position) const
    {
        return table_->escapeTable[pass][level][type][position][escBits];
    }
    // The coefficient a level code gives at a position: its mulTable row less 128.
    int LevelValue(int pass, int level, u32 type, u32 code_index, int position) const
    {
        return int(table_->levelTable[pass][level][type][code_index][position]) - 128;
    }
    // The coefficient an escape of this field gives, as the decoder computes it.
    int EscapeValue(u32 width, u32 field, u32 shift) const
    {
        const int value = table_->signMagTable[width][field & 255];
        return int(u8(value * (1 << shift) + 128)) - 128;
    }

private:
    std::unique_ptr<jade_table> table_;
};

// What one block must look like, and the pass that codes it.
struct BlockTarget {
    BlockSamples samples;
    int pass;
};

struct Coder {
    const CameraTable& table;
    int level;

    double Scale() const { return double(1 << table.ScaleShift()); }

    // Accumulators exactly as the decoder builds them.
    struct Reconstruction {
        std::array<s32, Positions> acc;
        int scale_shift;

        void Add(int position, int value)
        {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    acc[std::size_t(4 * r + c)] += value * Basis[ScanU[position]][r] * Basis[ScanV[position]][c];
        }
        double Error(const BlockSamples& samples) const
        {
            double error = 0;
            for (std::size_t i = 0; i < acc.size(); ++i) {
                const double difference = std::clamp(acc[i] >> scale_shift, 0, 255) - samples[i];
                error += difference * difference;
            }
            return error;
        }
    };

    Reconstruction Start(u32 dc, bool flat) const
    {
        Reconstruction result{{}, table.ScaleShift()};
        result.acc.fill(flat ? table.DcFlat(dc) : table.DcStart(dc));
        return result;
    }

    static double Mean(const BlockSamples& samples)
    {
        double sum = 0;
        for (const int sample : samples)
            sum += sample;
        return sum / Positions;
    }

    u32 DcFor(double sample) const
    {
        return u32(std::clamp(std::lround(sample * Scale() / DcWeight), 0L, long(table.DcMask())));
    }

    // Coefficients of the block in the decoder's scale, by zigzag position.
    std::array<double, Positions> Transform(const BlockSamples& samples) const
    {
        std::array<double, Positions> coefficients{};
        for (int p = 1; p < Positions; ++p) {
            double sum = 0, normU = 0, normV = 0;
            for (int i = 0; i < 4; ++i) {
                normU += double(Basis[ScanU[p]][i]) * Basis[ScanU[p]][i];
                normV += double(Basis[ScanV[p]][i]) * Basis[ScanV[p]][i];
            }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    sum += samples[std::size_t(4 * r + c)] * double(Basis[ScanU[p]][r]) * Basis[ScanV[p]][c];
            coefficients[std::size_t(p)] = sum * Scale() / (normU * normV);
        }
        return coefficients;
    }

    BlockCoding Finish(BlockCoding coding, const Reconstruction& result, const BlockTarget& target) const
    {
        coding.bits = table.DcBits() + (coding.flat ? 2 : 3 + 2);
        for (const Token& token : coding.tokens)
            coding.bits += token.Bits();
        coding.error = result.Error(target.samples);
        return coding;
    }

    // Flat blocks round their DC: the nearest of the two neighbouring DC values.
    BlockCoding Flat(const BlockTarget& target) const
    {
        const double mean = Mean(target.samples);
        const long nearest = long(DcFor(mean));
        BlockCoding best;
        best.error = std::numeric_limits<double>::infinity();
        for (long dc = nearest - 1; dc <= nearest + 1; ++dc) {
            if (dc < 0 || dc > long(table.DcMask()))
                continue;
            BlockCoding coding;
            coding.dc = u32(dc);
            coding = Finish(coding, Start(coding.dc, true), target);
            if (coding.error < best.error)
                best = coding;
        }
        return best;
    }

    // The token that brings a coefficient nearest to `wanted` after a run of `run`
    // positions, and the value it gives; none when nothing beats leaving it zero.
    struct Choice {
        Token token;
        int value = 0;
    };
    std::optional<Choice> Nearest(int pass, u32 type, int position, u32 run, double wanted) const
    {
        std::optional<Choice> best;
        double bestMiss = std::abs(wanted);
        u32 bestBits = 0;
        auto consider = [&](const Token& token, int value) {
            const double miss = std::abs(wanted - value);
            if (miss < bestMiss || (best && miss == bestMiss && token.Bits() < bestBits)) {
                best = Choice{token, value};
                bestMiss = miss;
                bestBits = token.Bits();
            }
        };
        for (const Code& code : Codes)
            if (code.kind == opal::CodeLevel && code.run == run) {
                consider({&code, 0, 0, 0},
                         table.LevelValue(pass, level, type, opal::MultiplierIndex(code.level), position));
            }
        const u32 width = table.EscapeWidth(pass, level, type, position);
        const u32 shift = table.Shift(pass, level, type, position);
        if (run <= 1u << EscapeRunBits && width < 8) {
            const long largest = (1L << width) - 1;
            const long magnitude = std::min(largest, std::lround(std::abs(wanted) / double(1 << shift)));
            const u32 field = u32(magnitude) | (wanted < 0 ? 1u << width : 0u);
            consider({nullptr, run - 1, width, field}, table.EscapeValue(width, field, shift));
        }
        return best;
    }

    // Coefficients 1 to `last` of a block of this type, each the nearest the codes offer.
    BlockCoding WithCoefficients(const BlockTarget& target, const std::array<double, Positions>& coefficients,
                                 u32 type, int last) const
    {
        BlockCoding coding;
        coding.flat = false;
        coding.selector = type;  // the block type
        // The decoder truncates the accumulators of such a block: aim half a sample higher.
        coding.dc = DcFor(Mean(target.samples) + 0.5);
        Reconstruction result = Start(coding.dc, false);
        int position = 0;
        for (int p = 1; p <= last; ++p) {
            const auto choice = Nearest(target.pass, type, p, u32(p - position), coefficients[std::size_t(p)]);
            if (!choice)
                continue;
            coding.tokens.push_back(choice->token);
            result.Add(p, choice->value);
            position = p;
        }
        return Finish(coding, result, target);
    }

    std::vector<BlockCoding> Candidates(const BlockTarget& target) const
    {
        const auto coefficients = Transform(target.samples);
        std::vector<BlockCoding> candidates{Flat(target)};
        for (u32 type = FirstBlockType; type <= LastBlockType; ++type)
            for (const int last : {15, 9, 5, 2})
                candidates.push_back(WithCoefficients(target, coefficients, type, last));
        candidates.push_back(WithCoefficients(target, coefficients, FirstBlockType, 0));
        return candidates;
    }
};

void WriteBlock(BandWriter& out, const BlockCoding& coding, u32 dcBits)
{
    out.Field(coding.dc, dcBits);
    if (coding.flat) {
        out.Field(0, 2);
        return;
    }
    // The type's bits are read first bit as the highest.
    for (int bit = 2; bit >= 0; --bit)
        out.Field((coding.selector >> bit) & 1, 1);
    WriteTokens(out, coding.tokens);
}

using BandTargets = std::vector<BlockTarget>;

BandTargets YuvBand(const YuvPicture& picture, int band)
{
    BandTargets targets;
    for (int block = 0; block < picture.width / 4; ++block) {
        BlockTarget target{{}, LumaPass};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                target.samples[std::size_t(4 * r + c)] = picture.Luma(4 * block + c, 4 * band + r);
        targets.push_back(target);
    }
    // Chroma blocks alternate U and V, 8 samples of two lines each: the first line holds
    // block rows 0 and 1 in turn, the second rows 3 and 2.
    for (int block = 0; block < picture.width / 8; ++block) {
        const std::vector<u8>& plane = block % 2 ? picture.v : picture.u;
        const int x0 = block / 2 * 8;
        BlockTarget target{{}, ChromaPass};
        for (std::size_t c = 0; c < 4; ++c) {
            const int x = x0 + 2 * int(c);
            target.samples[c] = picture.Chroma(plane, x, 2 * band);
            target.samples[4 + c] = picture.Chroma(plane, x + 1, 2 * band);
            target.samples[12 + c] = picture.Chroma(plane, x, 2 * band + 1);
            target.samples[8 + c] = picture.Chroma(plane, x + 1, 2 * band + 1);
        }
        targets.push_back(target);
    }
    return targets;
}

BandTargets BayerBand(const BayerMosaic& mosaic, int band)
{
    const int top = 4 * band;
    BandTargets targets;
    // Green: an 8x4 area per block, block row r in frame row r at columns of r's parity.
    for (int block = 0; block < mosaic.width / 8; ++block) {
        BlockTarget target{{}, LumaPass};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                target.samples[std::size_t(4 * r + c)] = mosaic.At(8 * block + 2 * c + r % 2, top + r);
        targets.push_back(target);
    }
    // Red and blue: pairs of blocks over a 16x4 area; the first takes rows 0 and 2 at odd
    // columns, the second rows 1 and 3 at even columns, eight samples per row.
    for (int block = 0; block < mosaic.width / 8; ++block) {
        const bool second = block % 2;
        const int x0 = block / 2 * 16 + (second ? 0 : 1);
        const int row = second ? 1 : 0;
        BlockTarget target{{}, ChromaPass};
        for (int j = 0; j < 8; ++j) {
            target.samples[std::size_t(j)] = mosaic.At(x0 + 2 * j, top + row);
            target.samples[std::size_t(8 + j)] = mosaic.At(x0 + 2 * j, top + row + 2);
        }
        targets.push_back(target);
    }
    return targets;
}

template <typename Picture, typename Targets>
std::optional<JadeFrame> EncodeFrame(const Picture& picture, const JadeEncoding& encoding, Targets targetsOf)
{
    const CameraTable table(encoding);
    if (!table.Built())
        return std::nullopt;
    const Coder coder{table, encoding.level};
    const int bands = (picture.height + 3) / 4;
    // In 64 bits: a band of more than 256 MB has more bits than an int holds.
    const u32 capacity = encoding.bandlength > 0
                             ? u32(std::min<std::int64_t>(std::max(encoding.bandlength - 1 - LookAheadBytes, 0) * std::int64_t{8},
                                                          std::numeric_limits<u32>::max()))
                             : std::numeric_limits<u32>::max();
    auto written = std::vector<BandWriter>(std::size_t(bands));
    std::size_t used = 0;
    for (int band = 0; band < bands; ++band) {
        std::vector<std::vector<BlockCoding>> candidates;
        for (const BlockTarget& target : targetsOf(picture, band))
            candidates.push_back(coder.Candidates(target));
        BandWriter& out = written[std::size_t(band)];
        out.Field(u32(encoding.level), 4);
        for (const BlockCoding* coding : ChooseCodings(candidates, 4, capacity))
            WriteBlock(out, *coding, table.DcBits());
        used = std::max(used, out.UsedBytes());
    }
    JadeFrame frame;
    frame.bandlength = encoding.bandlength > 0 ? encoding.bandlength : int(used) + LookAheadBytes;
    for (const BandWriter& out : written) {
        const std::vector<u8> bytes = out.Bytes(std::size_t(frame.bandlength));
        frame.bytes.insert(frame.bytes.end(), bytes.begin(), bytes.end());
    }
    return frame;
}

}  // namespace

u8 BayerMosaic::At(int x, int line) const
{
    // A repeated line keeps its colour: step back by two lines, not one.
    while (line >= height)
        line -= 2;
    return samples[std::size_t(std::max(line, 0) * width + x)];
}

BayerMosaic MosaicFromPicture(const YuvPicture& picture)
{
    BayerMosaic mosaic{picture.width, picture.height, std::vector<u8>(std::size_t(picture.width * picture.height))};
    for (int line = 0; line < picture.height; ++line)
        for (int x = 0; x < picture.width; ++x) {
            const double y = picture.Luma(x, line);
            const double u = picture.Chroma(picture.u, x / 2, line / 2) - 128.0;
            const double v = picture.Chroma(picture.v, x / 2, line / 2) - 128.0;
            double sample = y - 0.344136 * u - 0.714136 * v;  // green
            if ((x + line) % 2)
                sample = line % 2 ? y + 1.772 * u : y + 1.402 * v;  // blue : red
            mosaic.samples[std::size_t(line * picture.width + x)] = u8(std::clamp(std::lround(sample), 0L, 255L));
        }
    return mosaic;
}

JadeFrame WithBandLength(const JadeFrame& frame, int bandlength)
{
    JadeFrame padded{bandlength, {}};
    const auto from = std::size_t(frame.bandlength), to = std::size_t(bandlength);
    for (std::size_t band = 0; band * from < frame.bytes.size(); ++band) {
        const auto start = frame.bytes.begin() + std::ptrdiff_t(band * from);
        padded.bytes.insert(padded.bytes.end(), start, start + std::ptrdiff_t(std::min(from, to)));
        padded.bytes.resize((band + 1) * to, 0);
    }
    return padded;
}

std::optional<JadeFrame> EncodeJadeFrame(const YuvPicture& picture, const JadeEncoding& encoding)
{
    return EncodeFrame(picture, encoding, YuvBand);
}

std::optional<JadeFrame> EncodeJadeFrame(const BayerMosaic& mosaic, const JadeEncoding& encoding)
{
    return EncodeFrame(mosaic, encoding, BayerBand);
}

}  // namespace tools
