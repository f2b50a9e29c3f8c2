// The Jade and Onyx families: the per-camera decoding table, the YUV and Bayer band
// decoders and the frame operations that the records of both families hand the host.
#include "tavi-jade.h"

#include "tavi-jade-block.h"
#include "tavi-jade-rom.h"
#include "tavi-layout.h"
#include "tavi-path.h"
#include TAVIX_JADE_PATH

namespace jade {
namespace {

using jade_format::Products;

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
        t.dcTable[i] = tavi::DcScale * i;
        s32 nearest = (tavi::DcScale * i + 16384) >> 15;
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
                    t.escapeTable[p][q][k][l][escBits] = u8(l == 0 ? 8 : k - s32(g));
                    t.escapeTable[p][q][k][l][escShift] = u8(g);
                    for (s32 v = 0; v < 8; ++v)
                        t.levelTable[p][q][k][v][l] = u8(u32(tavi::Multipliers[v]) * (1u << g) + 128);
                }
            }
}

// ---- Band decoding: the blocks handed out in order, each decoded by the path's
// DecodeBlock (tavi-path.h picks the path). ----
namespace path = TAVIX_PATH;
using path::BandReader;

// Starts the reader at the band's byte 1 and takes the quantizer level.
BandReader StartBand(const u8* src, s32 bandlength, u32& level)
{
    BandReader in(src + 1, src + (bandlength > 1 ? bandlength : 1));
    in.Refill();
    level = in.bits & 15;
    in.Drop(4);
    in.StartBlocks();
    return in;
}

// The tables of a pass, with the reader where the path keeps it while the blocks run.
// Once a pass: one copy of it serves the six loops (inlined, each band loop grew by
// about 440 bytes).
[[gnu::noinline]] PassTables BeginPass(const jade_table& t, u32 pass, u32 level, const BandReader& in, Coefficients& c)
{
    PassTables tables = TablesFor(t, pass, level, c);
    path::BeginPass(tables, in);
    return tables;
}

// Chroma blocks, and Bayer pass-1 blocks, come in pairs that each cover 16 picture
// columns. A width that is not a multiple of 16 ends with a pair that would reach past
// the picture: it is decoded but not written.
s32 WrittenPairBlocks(s32 width) { return width > 0 ? 2 * (width / 16) : 0; }

// The coefficients' address held in one register where the block decoder is inlined:
// the handheld then adds a level with a load and a store indexed by position, without
// working out an on-stack address for each. (The YUV band measures slower with it: its
// luma blocks already take the address as an argument.)
// Measured with the ARM count (short form): Jade 680/4 320x240 level 14 Bayer takes
// 24.27 instructions a pixel with it, 25.28 without.
inline Coefficients& InRegister(Coefficients& block)
{
    Coefficients* held = &block;
    asm("" : "+r"(held));
    return *held;
}

template <bool Planar>
void DecodeYuvBand(const jade_table& t, const u8* src, u8* y, u8* u, u8* v, s32 width, s32 viewWidth,
                   s32 bandlength)
{
    u32 level;
    BandReader in = StartBand(src, bandlength, level);
    Coefficients c{};
    // Read once a band: read from the tables for each block, it was reloaded and
    // spilled there (Jade 680/4 320x240 level 0 planar 27.53 instructions a pixel so,
    // 27.34 now).
    const u32 shift = t.scaleShift;

    const s32 line = Planar ? viewWidth : 3 * viewWidth / 2;
    PassTables luma = BeginPass(t, 0, level, in, c);
    u8* out = y;
    if (Planar && ((reinterpret_cast<usize>(y) | usize(line)) & 3) == 0) {
        // Counted by the address alone: a counter beside it lives on the stack (Jade
        // 680/4 320x240 level 14 planar 25.03 instructions a pixel with one, 24.84 without).
        for (u8* const end = y + 4 * (width / 4); out < end; out += 4)
            path::DecodeBlock(in, luma, c, shift, path::AlignedLuma{out, line});
    } else {
        for (s32 n = 0; n < width / 4; ++n) {
            path::DecodeBlock(in, luma, c, shift, path::Luma{out, line});
            out += Planar ? 4 : 6;
        }
    }

    // Interleaved, U sits in band lines 0 and 2 and V in lines 1 and 3.
    const s32 chromaLine = Planar ? viewWidth / 2 : line;
    const s32 secondLine = Planar ? chromaLine : 2 * chromaLine;
    path::EndPass(in, luma);
    PassTables chroma = BeginPass(t, 1, level, in, c);
    // The blocks alternate between the two planes: `at` is the next block's place,
    // `other` the place of the one after it. (A counter and a pair indexed by its low
    // bit cost the handheld 0.4 instructions a pixel more: Jade 680/4 320x240 level 8
    // planar 29.21 so, 28.80 now.)
    u8* at = Planar ? u : y + 4;
    u8* other = Planar ? v : y + 4 + chromaLine;
    const s32 written = WrittenPairBlocks(width);
    for (s32 n = written; n > 0; --n) {
        path::DecodeBlock(in, chroma, c, shift, ChromaLines<Planar ? 2 : 6>{at, at + secondLine});
        u8* const next = other;
        other = at + (Planar ? 8 : 24);
        at = next;
    }
    if (width / 8 > written)
        path::DecodeBlock(in, chroma, c, shift, Nowhere{});
}

}  // namespace

void DecompressBandYuv(const jade_table* table, const u8* src, u8* y, u8* u, u8* v, s32 width,
                       s32 view_width, s32 flags, s32 bandlength)
{
    if (flags & TAVI_FLAG_PLANAR)
        DecodeYuvBand<true>(*table, src, y, u, v, width, view_width, bandlength);
    else
        DecodeYuvBand<false>(*table, src, y, nullptr, nullptr, width, view_width, bandlength);
}

void DecompressBandBayer(const jade_table* table, const u8* src, u8* dst, s32 width, s32 view_width,
                         s32 bandlength)
{
    const jade_table& t = *table;
    u32 level;
    BandReader in = StartBand(src, bandlength, level);
    const s32 w = view_width;
    Coefficients block{};
    const u32 shift = t.scaleShift;
    Coefficients& c = InRegister(block);

    // Pass 0: the green half, where row plus column is even, 8 columns a block.
    PassTables green = BeginPass(t, 0, level, in, c);
    u8* p = dst;
    // Counted by the address alone, as the planar luma loop is.
    for (u8* const end = dst + 8 * (width / 8); p < end; p += 8)
        path::DecodeBlock(in, green, c, shift, BlockRows<2, 1>(p, w));

    // Pass 1: the other half, a pair of blocks per 16 columns. The first fills the odd
    // columns of rows 0 and 2, the second the even columns of rows 1 and 3.
    path::EndPass(in, green);
    PassTables other = BeginPass(t, 1, level, in, c);
    const s32 written = WrittenPairBlocks(width);
    // `top` is the next block's place, `later` the place of the one after it, as in
    // the YUV band's chroma loop (Jade 680/4 320x240 level 14 Bayer 22.20 instructions
    // a pixel with a counter and its low bit, 21.58 so).
    u8* top = dst + 1;
    u8* later = dst + w;
    for (s32 n = written; n > 0; --n) {
        path::DecodeBlock(in, other, c, shift, BayerPairHalf{top, top + 2 * w});
        u8* const next = later;
        later = top + 16;
        top = next;
    }
    if (width / 8 > written)
        path::DecodeBlock(in, other, c, shift, Nowhere{});
}

}  // namespace jade

extern "C" void tavi_init_decompress_common(s32 type, const u8* mode_bytes, void* camera_table)
{
    const bool isJade = type == 675 || type == 680 || type == 690;
    const bool isOnyx = type == 720 || type == 730 || type == 740 || type == 750;
    if ((!isJade && !isOnyx) || !mode_bytes || !camera_table)
        return;
    using namespace jade;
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

extern "C" void tavix_decompress_Jade(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                                      const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength)
{
    if (!dst || !src || !camera_table)
        return;
    const auto* table = static_cast<const jade_table*>(camera_table);
    const TaviLayout layout = ChooseLayout(flags, true);
    BandTargets at = FirstBandTargets(layout, *view, *offset, dst);
    for (s32 line = 0; line < image->y; line += 4) {
        if (layout == TaviLayout::Bayer)
            jade::DecompressBandBayer(table, src, at.y, image->x, view->x, bandlength);
        else
            jade::DecompressBandYuv(table, src, at.y, at.u, at.v, image->x, view->x, flags, bandlength);
        src += bandlength;
        at.Advance();
    }
}

extern "C" void tavix_decompress_Onyx(const tavi_coord* image, const tavi_coord* view, const tavi_coord* offset,
                                      const u8* src, u8* dst, s32 flags, void* camera_table, s32 bandlength)
{
    tavix_decompress_Jade(image, view, offset, src, dst, flags, camera_table, bandlength);
}
