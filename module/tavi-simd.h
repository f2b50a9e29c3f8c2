// Whether a family's desktop-only vector section is built. The handheld has no SIMD
// and always runs the plain path; an x86-64 desktop runs the SSE2 section unless the
// build asks for the plain path there too (ORVEL_MODULE_SIMD=OFF defines
// TAVIX_SCALAR_ONLY), so that the handheld's code is tested, sanitized and fuzzed on
// the desktop. Both paths decode every frame to the same bytes.
#pragma once

#if defined(__SSE2__) && !defined(TAVIX_SCALAR_ONLY)
#define TAVIX_DESKTOP_SIMD 1
#else
#define TAVIX_DESKTOP_SIMD 0
#endif
