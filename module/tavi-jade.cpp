// The Jade and Onyx families: the per-camera decoding table and the operations that
// the records of both families hand the host.
#include "tavi-jade.h"

#include "tavi-bit-reader.h"
#include "tavi-jade-rom.h"

namespace {

// The basis products of the 4x4 inverse transform, K0 = 178, K1 = 237, K2 = 98.
constexpr s32 K0 = 178, K1 = 237, K2 = 98;
constexpr s32 Products[12] = {K0 * K1,  K0 * K2,  -K0 * K2, -K0 * K1, K0 * K0,  -K0 * K0,
                              K1 * K1,  K1 * K2,  -K1 * K2, -K1 * K1, K2 * K2,  -K2 * K2};

// [zigzag position][4 * block row + block column]: the product a unit coefficient at
// the position adds to that sample. Position 0 never carries a coefficient of its own.
constexpr u32 dwMulIdx[16][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
    {4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4},
    {6, 7, 8, 9, 7, 10, 11, 8, 8, 11, 10, 7, 9, 8, 7, 6},
    {4, 5, 5, 4, 4, 5, 5, 4, 4, 5, 5, 4, 4, 5, 5, 4},
    {1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 0, 2},
    {0, 3, 3, 0, 1, 2, 2, 1, 2, 1, 1, 2, 3, 0, 0, 3},
    {0, 1, 2, 3, 3, 2, 1, 0, 3, 2, 1, 0, 0, 1, 2, 3},
    {1, 1, 1, 1, 3, 3, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2},
    {7, 10, 11, 8, 9, 8, 7, 6, 6, 7, 8, 9, 8, 11, 10, 7},
    {4, 5, 5, 4, 5, 4, 4, 5, 5, 4, 4, 5, 4, 5, 5, 4},
    {7, 9, 6, 8, 10, 8, 7, 11, 11, 7, 8, 10, 8, 6, 9, 7},
    {1, 3, 0, 2, 2, 0, 3, 1, 2, 0, 3, 1, 1, 3, 0, 2},
    {1, 2, 2, 1, 3, 0, 0, 3, 0, 3, 3, 0, 2, 1, 1, 2},
    {10, 8, 7, 11, 8, 6, 9, 7, 7, 9, 6, 8, 11, 7, 8, 10},
};

// The table holds what the basis says: position m is the frequency pair (v, h), and
// sample (r, c) gets basis vector v at r times basis vector h at c.
constexpr u8 ZigzagV[16] = {0, 0, 1, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 2, 3, 3};
constexpr u8 ZigzagH[16] = {0, 1, 0, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 3, 2, 3};
constexpr s32 BasisVectors[4][4] = {{K0, K0, K0, K0}, {K1, K2, -K2, -K1}, {K0, -K0, -K0, K0}, {K2, -K1, K1, -K2}};

constexpr bool ProductMapMatchesBasis()
{
    for (s32 m = 1; m < 16; ++m)
        for (s32 k = 0; k < 16; ++k)
            if (Products[dwMulIdx[m][k]] != BasisVectors[ZigzagV[m]][k / 4] * BasisVectors[ZigzagH[m]][k % 4])
                return false;
    return true;
}
static_assert(ProductMapMatchesBasis());

// The AC codes, first bit first, and the lookup by the next six bits of the stream.
enum CodeKind : u8 { LevelCode = 0, EscapeCode = 1, EndOfBlock = 2 };

struct AcCode {
    const char* bits;
    CodeKind kind;
    u8 run;
    u8 levelIndex;  // multipliers +1, +2, +3, +4, -1, -2, -3, -4
};

constexpr AcCode AcCodes[] = {
    {"00", EndOfBlock, 0, 0},  {"100", LevelCode, 1, 0},   {"101", LevelCode, 1, 4},
    {"0100", LevelCode, 1, 1}, {"0101", LevelCode, 1, 5},  {"111", EscapeCode, 0, 0},
    {"01100", LevelCode, 1, 2}, {"01101", LevelCode, 1, 6}, {"11010", LevelCode, 2, 0},
    {"11011", LevelCode, 2, 4}, {"01110", LevelCode, 3, 0}, {"01111", LevelCode, 3, 4},
    {"110000", LevelCode, 1, 3}, {"110001", LevelCode, 1, 7}, {"110010", LevelCode, 2, 1},
    {"110011", LevelCode, 2, 5},
};

// kind, length in bits, run, 16 times the level-code index; escape and end of block
// keep 0 in the last three.
struct CodeEntry {
    u8 kind;
    u8 length;
    u8 run;
    u8 level16;
};

struct CodeTable {
    CodeEntry entry[64];
    s32 covered[64];
};

constexpr CodeTable BuildCodeTable()
{
    CodeTable built{};
    for (const AcCode& code : AcCodes) {
        u32 length = 0, pattern = 0;
        for (; code.bits[length]; ++length)
            pattern |= u32(code.bits[length] - '0') << length;
        for (u32 index = 0; index < 64; ++index) {
            if ((index & ((1u << length) - 1)) != pattern)
                continue;
            ++built.covered[index];
            if (code.kind == LevelCode)
                built.entry[index] = {code.kind, u8(length), code.run, u8(16 * code.levelIndex)};
            else
                built.entry[index] = {code.kind, 0, 0, 0};
        }
    }
    return built;
}

constexpr CodeTable Built = BuildCodeTable();

constexpr bool EveryIndexHasOneCode()
{
    for (s32 covered : Built.covered)
        if (covered != 1)
            return false;
    return true;
}
static_assert(EveryIndexHasOneCode(), "the codes form a complete prefix code of at most 6 bits");

constexpr const CodeEntry (&table)[64] = Built.entry;

constexpr s32 Multipliers[8] = {1, 2, 3, 4, -1, -2, -3, -4};

// What the mode byte selects, by family.
struct ModeByteFields {
    u8 dcBits;
    u32 compressionIndex;
};

// Jade: dcBits from bits 1-2, the compression index from bits 3-7. A byte of 128 or
// more would name a slice the ROM does not have; it gets the coarsest one.
ModeByteFields JadeModeFields(u8 mode)
{
    const u32 dcField = mode & 6;
    const u32 index = mode >> 3;
    return {u8(dcField == 2 ? 7 : dcField == 4 ? 8 : 6),
            index < JadeCompressionIndexes ? index : JadeCompressionIndexes - 1};
}

// Onyx: dcBits from bits 3-4, the compression index from bits 5-7.
ModeByteFields OnyxModeFields(u8 mode)
{
    const u32 dcField = mode & 24;
    return {u8(dcField == 8 ? 7 : dcField == 16 ? 8 : 6), u32(mode >> 5)};
}

void BuildHeaderAndDcTables(jade_table& t, u8 dcBits)
{
    t.dcBits = dcBits;
    t.padBits = u8(8 - dcBits);
    t.scaleShift = u8(15 - t.padBits);
    t.dcMask = u8(255 >> t.padBits);
    for (s32 i = 0; i < 256; ++i) {
        t.dcTable[i] = 31684 * i;
        s32 nearest = (31684 * i + 16384) >> 15;
        if (nearest > 255)
            nearest = 255;
        t.dcFlatTable[i] = nearest << (t.padBits + t.scaleShift);
    }
}

void BuildProductAndSignTables(jade_table& t)
{
    for (s32 i = 0; i < 256; ++i)
        for (s32 n = 0; n < 12; ++n)
            t.mulTable[i][n] = (i - 128) * Products[n];
    for (s32 width = 0; width < 8; ++width)
        for (s32 x = 0; x < 256; ++x) {
            const s32 magnitude = x & ((1 << width) - 1);
            t.signMagTable[width][x] = s8((x >> width) & 1 ? -magnitude : magnitude);
        }
}

// The shift of zigzag position l in a ROM word: one 3-bit digit per group of positions.
constexpr u8 DigitOfPosition[16] = {0, 5, 5, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 1, 1, 0};

void BuildLevelTables(jade_table& t, const u32 (&slice)[2][16][8])
{
    for (s32 p = 0; p < 2; ++p)
        for (s32 q = 0; q < 16; ++q)
            for (s32 k = 0; k < 8; ++k) {
                const u32 word = slice[p][q][k];
                for (s32 l = 0; l < 16; ++l) {
                    const u32 g = l == 0 ? 1 : (word >> (3 * DigitOfPosition[l])) & 7;
                    t.escapeTable[p][q][k][l] = {u8(l == 0 ? 8 : k - s32(g)), u8(g)};
                    for (s32 v = 0; v < 8; ++v)
                        t.levelTable[p][q][k][v][l] = u8(u32(Multipliers[v]) * (1u << g) + 128);
                }
            }
}

}  // namespace

extern "C" void tavi_init_decompress_common(s32 type, const u8* mode_bytes, void* camera_table)
{
    const bool isJade = type == 675 || type == 680 || type == 690;
    const bool isOnyx = type == 720 || type == 730 || type == 740 || type == 750;
    if ((!isJade && !isOnyx) || !mode_bytes || !camera_table)
        return;
    jade_table& t = *static_cast<jade_table*>(camera_table);
    const u8 mode = mode_bytes[2];
    const ModeByteFields fields = isJade ? JadeModeFields(mode) : OnyxModeFields(mode);
    BuildHeaderAndDcTables(t, fields.dcBits);
    BuildProductAndSignTables(t);
    BuildLevelTables(t, isJade ? JadeRomTable[fields.compressionIndex] : OnyxRomTable[fields.compressionIndex]);
}

extern "C" void tavix_init_decompress_Jade(s32 type, s32, const u8* mode_bytes, void* camera_table)
{
    tavi_init_decompress_common(type, mode_bytes, camera_table);
}

extern "C" void tavix_init_decompress_Onyx(s32 type, s32, const u8* mode_bytes, void* camera_table)
{
    tavi_init_decompress_common(type, mode_bytes, camera_table);
}

extern "C" void tavix_exit_decompress_Jade() {}
extern "C" void tavix_exit_decompress_Onyx() {}
