// The Opal family: per-camera set-up and the module-wide tables it builds once.
#include "tavi-opal.h"

namespace opal {

constinit s32 multiply[512][6] = {};
constinit s32 valuesDC[512] = {};
constinit s32 value0coef[512] = {};
constinit u16 rs[8][4][8][16] = {};
constinit QuantBits qb[8][4][16] = {};
constinit s32 table_val[9][512] = {};
constinit u32 InitDone = 0;

namespace {

// The basis weight products that multiply holds, in its order.
constexpr s32 WeightProducts[6] = {178 * 178, 178 * 237, 178 * 98, 237 * 237, 237 * 98, 98 * 98};

u8 LowestSetBit(u32 step)
{
    for (u8 bit = 0; bit < 8; ++bit)
        if (step & (1u << bit))
            return bit;
    return 0;
}

void BuildProductTables()
{
    for (s32 i = 0; i < 512; ++i) {
        for (s32 n = 0; n < 6; ++n)
            multiply[i][n] = WeightProducts[n] * (i - 256);
        valuesDC[i] = WeightProducts[0] * i;
        s32 rounded = (WeightProducts[0] * i + (1 << (AccumulatorShift - 1))) >> AccumulatorShift;
        if (rounded > 255)
            rounded = 255;
        value0coef[i] = rounded << AccumulatorShift;
    }
}

void BuildQuantiserTables()
{
    for (s32 j = 0; j < 8; ++j)
        for (s32 k = 0; k < 4; ++k)
            for (s32 p = 0; p < 16; ++p) {
                const s32 step = s32(qzz[j][k][p]);
                qb[j][k][p].shift = LowestSetBit(qzz[j][k][p]);
                for (s32 m = 0; m < 8; ++m)
                    rs[j][k][m][p] = u16(3 * (Multipliers[m] * step + 256));
            }
    for (s32 j = 0; j < 8; ++j)
        for (s32 k = 0; k < 4; ++k)
            for (s32 p = 0; p < 16; ++p)
                qb[j][k][p].width = u8(bitzz[j][k][p]);
}

void BuildSignMagnitudeTable()
{
    for (s32 v = 0; v < 512; ++v)
        table_val[0][v] = 0;
    for (s32 n = 1; n <= 8; ++n)
        for (s32 v = 0; v < 512; ++v) {
            const s32 magnitude = v & ((1 << n) - 1);
            table_val[n][v] = (v & (1 << n)) ? -magnitude : magnitude;
        }
}

}  // namespace
}  // namespace opal

extern "C" void tavix_init_decompress_Opal(s32, s32 camera_param, const u8*, void* camera_table)
{
    using namespace opal;
    if (!camera_table)
        return;
    auto* table = static_cast<CameraTable*>(camera_table);
    table->camera_param = camera_param;
    for (auto& slot : table->saved_blocks)
        for (s32& value : slot)
            value = MidGrey;

    // Two cameras starting at once may both build the tables; they write the same values.
    if (InitDone)
        return;
    BuildProductTables();
    BuildQuantiserTables();
    BuildSignMagnitudeTable();
    InitDone = 1;
}

extern "C" void tavix_exit_decompress_Opal() {}
