// The plain decoders' byte-at-a-time bit reader and sample clamp, as the module's
// decoders used them before their speed work.
#pragma once

#include "tavix-types.h"

// Bits enter least significant first: bit 0 of the first byte is the first bit of the
// stream. Bytes are fetched one at a time, and only while fewer bits than asked are held.
// The reader never reads at or past `end`: from there on it supplies zero bits, so a
// corrupt or truncated band can never make it read outside its bytes.
struct TaviBitReader {
    const u8* next;
    const u8* end;
    u32 bits;
    u32 held;

    TaviBitReader(const u8* first, const u8* stop) : next(first), end(stop), bits(0), held(0) {}

    void Fill(u32 wanted)
    {
        while (held < wanted) {
            if (next < end)
                bits |= u32(*next++) << held;
            held += 8;
        }
    }
    u32 Peek(u32 count) const { return bits & ((1u << count) - 1); }
    void Drop(u32 count)
    {
        bits >>= count;
        held -= count;
    }
};

// A sample from a decoded value: below 0 gives 0, 255 and above give 255.
inline u8 ClampSample(s32 value) { return value < 0 ? 0 : value > 255 ? 255 : u8(value); }
