// The per-coefficient Opal decoder, kept as the baseline of the module's decoder.
#include "plain_opal.h"

#include "plain_bit_reader.h"
#include "tavi-layout.h"

namespace plain {

using namespace opal;

s32 multiply[512][6];      // [256 + value]: the six basis weight products times the value
s32 valuesDC[512];         // [dc]: a block's accumulator start, the DC times the DC scale
u16 rs[8][4][8][16];       // [level][selector][multiplier][position]: 3 * the dequantised level's multiply row
QuantBits qb[8][4][16];    // [level][selector][position]: an escape's magnitude width and step shift

namespace {

bool tablesBuilt = false;

// The basis weight products that multiply holds, in its order.
constexpr s32 WeightProducts[6] = {tavi::BasisEven * tavi::BasisEven, tavi::BasisEven * tavi::BasisHigh,
                                   tavi::BasisEven * tavi::BasisLow,  tavi::BasisHigh * tavi::BasisHigh,
                                   tavi::BasisHigh * tavi::BasisLow,  tavi::BasisLow * tavi::BasisLow};

u8 LowestSetBit(u32 step)
{
    for (u8 bit = 0; bit < 8; ++bit)
        if (step & (1u << bit))
            return bit;
    return 0;
}

// The scan order and weights the families share (tavi-coefficients.h).
constexpr const auto& RowFrequency = tavi::ScanU;
constexpr const auto& ColumnFrequency = tavi::ScanV;
constexpr const auto& Weights = tavi::Basis;

// A coefficient at scan position P adds Weights[u][r] * Weights[v][c] times its value to
// accumulator 4r + c. Each such product is one of the six of a multiply entry, with a
// sign; both are fixed per position and sample, so each position gets its own sixteen
// additions, chosen at compile time.
constexpr s32 WeightClass(s32 weight)
{
    const s32 magnitude = weight < 0 ? -weight : weight;
    return magnitude == 178 ? 0 : magnitude == 237 ? 1 : 2;
}

constexpr s32 ProductOf[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

template <s32 P, s32 Sample>
struct BasisTerm {
    static constexpr s32 row_weight = Weights[RowFrequency[P]][Sample / 4];
    static constexpr s32 column_weight = Weights[ColumnFrequency[P]][Sample % 4];
    static constexpr s32 product = ProductOf[WeightClass(row_weight)][WeightClass(column_weight)];
    static constexpr bool negative = (row_weight < 0) != (column_weight < 0);
};

// Accumulators wrap like the 32-bit registers they stand for; corrupt data may overflow them.
template <s32 P, s32 Sample>
void AddTerm(u32* acc, const u32* products)
{
    using Term = BasisTerm<P, Sample>;
    if constexpr (Term::negative)
        acc[Sample] -= products[Term::product];
    else
        acc[Sample] += products[Term::product];
}

template <s32... Samples>
struct SampleList {};

template <s32 P, s32... Samples>
void AddTerms(u32* acc, const u32* products, SampleList<Samples...>)
{
    (AddTerm<P, Samples>(acc, products), ...);
}

template <s32 P>
void AddBasis(u32* acc, const s32* entry)
{
    // Read each product once: to the compiler the accumulators might alias the table.
    const u32 products[6] = {u32(entry[0]), u32(entry[1]), u32(entry[2]),
                             u32(entry[3]), u32(entry[4]), u32(entry[5])};
    AddTerms<P>(acc, products, SampleList<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>{});
}

using BasisAdder = void (*)(u32* acc, const s32* products);

// Position 0 carries no coefficient: the decoder handles it before it gets here.
constexpr BasisAdder BasisAdders[16] = {
    nullptr,      AddBasis<1>,  AddBasis<2>,  AddBasis<3>,  AddBasis<4>,  AddBasis<5>,
    AddBasis<6>,  AddBasis<7>,  AddBasis<8>,  AddBasis<9>,  AddBasis<10>, AddBasis<11>,
    AddBasis<12>, AddBasis<13>, AddBasis<14>, AddBasis<15>,
};

// The final sample of an accumulator: the floor of acc / 2^15, clamped to 0..255.
u8 SampleOf(u32 acc) { return ClampSample(s32(acc) >> AccumulatorShift); }

// The band's bits and its budget: no block or code starts once the reader has reached
// the budget's end. A code begun just before it may take up to BudgetLookAhead bytes
// more, which the reader still serves.
struct BandReader : TaviBitReader {
    static constexpr s32 BudgetLookAhead = 2;
    const u8* budget_end;

    BandReader(const u8* band, s32 budget)
        : TaviBitReader(band + 1, band + budget + BudgetLookAhead), budget_end(band + budget)
    {
    }
    bool Exhausted() const { return next >= budget_end; }
};

// Decodes the next block into acc; false when the budget ends the band first.
bool DecodeBlock(BandReader& in, u32 level, s32 camera_param, u32* acc)
{
    if (in.Exhausted())
        return false;
    in.Fill(13);
    const u32 selector = in.Peek(2);
    const u32 dc = (in.bits >> 2) & 511;
    in.Drop(11);
    if (in.Peek(2) == 0) {  // end of block at once: a flat block, rounded
        in.Drop(2);
        for (s32 i = 0; i < 16; ++i)
            acc[i] = u32(value0coef[dc]);
        return true;
    }
    for (s32 i = 0; i < 16; ++i)
        acc[i] = u32(valuesDC[dc]);

    const u16* levels = &rs[level][selector][0][0];
    const QuantBits* escapes = qb[level][selector];
    const s32* products = &multiply[0][0];
    // Mid-grey DC starts the scan one before position 0. Unsigned, the wrap stays modulo 16.
    u32 position = (camera_param <= MaxPositionParam && dc == 256) ? ~0u : 0u;
    for (;;) {
        if (in.Exhausted())
            return false;
        in.Fill(17);
        const CodeEntry& code = table.entry[in.Peek(6)];
        const s32* coefficient = products;
        if (code.kind == CodeLevel) {
            position = (position + code.run) & 15;
            // rs holds 3 * the multiply entry, and an entry is 6 products long.
            coefficient = products + 2 * levels[(code.level_selector >> 5) * 16 + position];
            in.Drop(code.length);
        } else if (code.kind == CodeEscape) {
            position = (position + 1 + ((in.bits >> 3) & 15)) & 15;
            const QuantBits& escape = escapes[position];
            if (position != 0) {
                const s32 value = table_val[escape.width][(in.bits >> 7) & 511];
                coefficient = multiply[256 + s32(u32(value) << escape.shift)];
            }
            in.Drop(escape.width + EscapeFixedBits);
        } else {
            in.Drop(2);
            return true;
        }
        if (position == 0) {  // no coefficient lives there
            acc[15] += 1;
            continue;
        }
        BasisAdders[position](acc, coefficient);
    }
}

// The band's last V block: a dark flat top half stands for a block the camera did not
// send, so the block remembered for this band takes its place; any other is remembered.
void RepairOrRemember(u32* acc, s32* saved)
{
    bool missing = s32(acc[0]) < DarkBlockLimit;
    for (s32 i = 1; i < 8; ++i)
        missing = missing && acc[i] == acc[0];
    for (s32 i = 0; i < 16; ++i) {
        if (missing)
            acc[i] = u32(saved[i]);
        else
            saved[i] = s32(acc[i]);
    }
}

void WriteLuma(u8* out, s32 stride, const u32* acc)
{
    for (s32 r = 0; r < 4; ++r)
        for (s32 c = 0; c < 4; ++c)
            out[r * stride + c] = SampleOf(acc[4 * r + c]);
}

// A chroma block is two lines of 8 samples: the first line interleaves block rows 0 and
// 1, the second rows 3 and 2. Sample pairs lie PairStep bytes apart.
template <s32 PairStep>
void WriteChroma(u8* first, u8* second, const u32* acc)
{
    for (s32 c = 0; c < 4; ++c) {
        first[PairStep * c] = SampleOf(acc[c]);
        first[PairStep * c + 1] = SampleOf(acc[4 + c]);
        second[PairStep * c] = SampleOf(acc[12 + c]);
        second[PairStep * c + 1] = SampleOf(acc[8 + c]);
    }
}

template <bool Planar>
void DecodeBand(CameraTable* table, const u8* src, u8* y, u8* u, u8* v, s32 view_width, s32 band)
{
    const s32 camera_param = table->camera_param;
    BandReader in(src, BudgetFor(camera_param));
    in.Fill(3);
    const u32 luma_level = in.Peek(3);
    in.Drop(3);
    u32 acc[16];

    // Interleaved lines carry 4 luma and 2 chroma bytes per 4 samples.
    const s32 line = Planar ? view_width : 3 * view_width / 2;
    u8* luma = y;
    for (s32 block = 0; block < LumaBlocks; ++block) {
        if (!DecodeBlock(in, luma_level, camera_param, acc))
            return;
        if (camera_param == DoubledLumaParam)
            for (u32& value : acc)
                value <<= 1;
        WriteLuma(luma, line, acc);
        luma += Planar ? 4 : 6;
    }

    const u32 chroma_level = ChromaLevel[luma_level];
    const s32 chroma_line = Planar ? view_width / 2 : line;
    // Interleaved, U sits in band lines 0 and 2 and V in lines 1 and 3.
    const s32 second_line = Planar ? chroma_line : 2 * chroma_line;
    u8* chroma[2] = {Planar ? u : y + 4, Planar ? v : y + 4 + chroma_line};
    for (s32 block = 0; block < ChromaBlocks; ++block) {
        if (!DecodeBlock(in, chroma_level, camera_param, acc))
            return;
        if (block == ChromaBlocks - 1 && camera_param <= MaxPositionParam)
            RepairOrRemember(acc, table->saved_blocks[band]);
        u8*& out = chroma[block & 1];
        WriteChroma<Planar ? 2 : 6>(out, out + second_line, acc);
        out += Planar ? 8 : 24;
    }
}

}  // namespace

void BuildOpalTables()
{
    for (s32 i = 0; i < 512; ++i) {
        for (s32 n = 0; n < 6; ++n)
            multiply[i][n] = WeightProducts[n] * (i - 256);
        valuesDC[i] = WeightProducts[0] * i;
    }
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
    tablesBuilt = true;
}

void DecompressOpal(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset, const u8* src,
                    u8* dst, s32 flags, CameraTable* table, s32 bandlength)
{
    if (!dst || !src || !table)
        return;
    if (!tablesBuilt)
        BuildOpalTables();
    BandTargets at = FirstBandTargets(ChooseLayout(flags, false), *view, *offset, dst);
    for (s32 line = 0, band = 0; line < image->y && band < SavedBlockSlots; line += 4, ++band) {
        if (flags & TAVI_FLAG_PLANAR)
            DecodeBand<true>(table, src, at.y, at.u, at.v, view->x, band);
        else
            DecodeBand<false>(table, src, at.y, at.u, at.v, view->x, band);
        src += bandlength;
        at.Advance();
    }
}

}  // namespace plain
