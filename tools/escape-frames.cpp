#include "escape-frames.h"

#include <cstddef>

#include "band-writer.h"
#include "tavi-opal-format.h"
#include "tavi-opal.h"

namespace tools {
namespace {

// Magnitude and sign bits that vary from escape to escape.
class FieldBits {
public:
    u32 Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    u32 state_ = 12345;
};

constexpr u32 OpalLevel = 7;
constexpr u32 OpalSelector = 0;
constexpr u32 OpalDc = 400;  // far above 255 after the basis weight: every sample clamps
static_assert(opal::bitzz[OpalLevel][OpalSelector][1] == 0 && opal::ChromaLevel[OpalLevel] == OpalLevel);

std::vector<u8> EscapeOpalBand(int budget, FieldBits& fields)
{
    constexpr u32 blocks = opal::LumaBlocks + opal::ChromaBlocks;
    constexpr u32 header_bits = 2 + 9, end_bits = 2;
    constexpr u32 escape_bits = opal::EscapeFixedBits;  // no magnitude bits at this level
    // The band ends at the first code that could reach past 8 * (budget - 2) bits from
    // byte 1 with its 17 bits of look-ahead: every code here stays before that.
    const u32 capacity = 8 * u32(budget - 2) - 17;
    const u32 escapes = (capacity - 3 - blocks * (header_bits + end_bits)) / escape_bits;

    BandWriter out;
    out.Field(OpalLevel, 3);
    for (u32 block = 0; block < blocks; ++block) {
        out.Field(OpalSelector, 2);
        out.Field(OpalDc, 9);
        // The block's share of the escapes, spread evenly; the scan goes 1, 2, ... 15
        // and from 15 on to 1 again, never to position 0.
        u32 position = 0;
        std::vector<Token> tokens;
        for (u32 e = escapes * block / blocks; e < escapes * (block + 1) / blocks; ++e) {
            const u32 run = position == 15 ? 1 : 0;
            position = (position + 1 + run) & 15;
            tokens.push_back({nullptr, run, 0, fields.Next() & 1});  // the sign alone
        }
        WriteTokens(out, tokens);
    }
    return out.Bytes(std::size_t(budget));
}

// Jade: the block type of a pass whose escapes are narrowest over positions 1 to 15;
// a position whose width is out of the table's rows is left out of the scan.
constexpr u32 JadeLevel = 0;
constexpr u32 WidestEscape = 7;

u32 NarrowestType(const jade_table& table, u32 pass)
{
    u32 best = 2, best_bits = ~0u;
    for (u32 type = 2; type < 8; ++type) {
        u32 bits = 0;
        for (u32 position = 1; position < 16; ++position) {
            const u32 width = table.escapeTable[pass][JadeLevel][type][position][escBits];
            bits += width <= WidestEscape ? width : 16;
        }
        if (bits < best_bits) {
            best = type;
            best_bits = bits;
        }
    }
    return best;
}

std::vector<u8> EscapeJadeBand(const jade_table& table, int width, int bandlength, FieldBits& fields)
{
    const u32 blocks[2] = {u32(width / 4), u32(width / 8)};
    const u32 types[2] = {NarrowestType(table, 0), NarrowestType(table, 1)};
    const u32 total_blocks = blocks[0] + blocks[1];
    const u32 capacity = 8 * u32(bandlength - 1);  // the reader never goes past the band

    BandWriter out;
    out.Field(JadeLevel, 4);
    u32 block = 0;
    for (u32 pass = 0; pass < 2; ++pass) {
        for (u32 i = 0; i < blocks[pass]; ++i, ++block) {
            const std::size_t share_end = 8 + 4 + std::size_t(capacity - 4) * (block + 1) / total_blocks;
            out.Field(table.dcMask, table.dcBits);
            const u32 type = types[pass];
            out.Field((type >> 2 & 1) | (type >> 1 & 1) << 1 | (type & 1) << 2, 3);
            u32 position = 0;
            std::size_t bits = out.BitCount();
            std::vector<Token> tokens;
            for (;;) {
                // The next position with a magnitude width of the table's rows.
                u32 next = position;
                u32 escape_width = 0;
                do {
                    next = (next + 1) & 15;
                    escape_width = table.escapeTable[pass][JadeLevel][type][next][escBits];
                } while (next == 0 || escape_width > WidestEscape);
                Token escape{nullptr, (next - position - 1) & 15, escape_width, 0};
                if (bits + escape.Bits() + 2 > share_end)
                    break;
                escape.field = fields.Next() & ((2u << escape_width) - 1);
                tokens.push_back(escape);
                bits += escape.Bits();
                position = next;
            }
            WriteTokens(out, tokens);
        }
    }
    return out.Bytes(std::size_t(bandlength));
}

}  // namespace

std::vector<u8> EscapeOpalFrame(int camera_param, int bands)
{
    FieldBits fields;
    std::vector<u8> frame;
    for (int band = 0; band < bands; ++band) {
        const std::vector<u8> bytes = EscapeOpalBand(opal::BudgetFor(camera_param), fields);
        frame.insert(frame.end(), bytes.begin(), bytes.end());
    }
    return frame;
}

JadeFrame EscapeJadeFrame(const jade_table& table, int width, int height, int bandlength)
{
    FieldBits fields;
    JadeFrame frame{bandlength, {}};
    for (int band = 0; band < (height + 3) / 4; ++band) {
        const std::vector<u8> bytes = EscapeJadeBand(table, width, bandlength, fields);
        frame.bytes.insert(frame.bytes.end(), bytes.begin(), bytes.end());
    }
    return frame;
}

}  // namespace tools
