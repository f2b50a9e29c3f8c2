// Fixed-width integers for code that is also built freestanding for the
// handheld's kernel, where no C or C++ library headers are available.
#pragma once

using s8 = signed char;
using u8 = unsigned char;
using s16 = short;
using u16 = unsigned short;
using s32 = int;
using u32 = unsigned int;
using usize = decltype(sizeof 0);

static_assert(sizeof(s16) == 2 && sizeof(u16) == 2);
static_assert(sizeof(s32) == 4 && sizeof(u32) == 4);
