// Where the bands of a frame land in the output frame. Every family's frame loop
// starts from the same positions and moves them on by the same amounts per band.
#pragma once

#include "tavi-decompressor.h"

enum class TaviLayout { Planar, Interleaved, Bayer };

inline TaviLayout ChooseLayout(s32 flags, bool family_has_bayer)
{
    if (family_has_bayer && (flags & TAVI_FLAG_BAYER))
        return TaviLayout::Bayer;
    return (flags & TAVI_FLAG_PLANAR) ? TaviLayout::Planar : TaviLayout::Interleaved;
}

// The output positions of the band being decoded. In the interleaved and Bayer layouts
// only y is used; u and v stay null.
struct BandTargets {
    u8* y;
    u8* u;
    u8* v;
    s32 y_advance;
    s32 chroma_advance;

    void Advance()
    {
        y += y_advance;
        if (u) {
            u += chroma_advance;
            v += chroma_advance;
        }
    }
};

// Divisions truncate toward zero (an odd offset.x starts the chroma planes at offset.x/2).
inline BandTargets FirstBandTargets(TaviLayout layout, const tavi_coord& view,
                                    const tavi_coord& offset, u8* dst)
{
    const s32 picture_start = offset.y * view.x + offset.x;
    switch (layout) {
    case TaviLayout::Planar: {
        const s32 luma_size = view.x * view.y;
        u8* u = dst + luma_size + (offset.y * view.x) / 4 + offset.x / 2;
        return {dst + picture_start, u, u + luma_size / 4, 4 * view.x, view.x};
    }
    case TaviLayout::Interleaved:
        return {dst + (3 * picture_start) / 2, nullptr, nullptr, 6 * view.x, 0};
    case TaviLayout::Bayer:
        break;
    }
    return {dst + picture_start, nullptr, nullptr, 4 * view.x, 0};
}
