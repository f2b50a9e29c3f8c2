// The one place that picks the decoders' path, by the processor the module is built
// for. Each family has a core (format, tables, band loop) and one file per path for
// what differs; the core takes the path this header names:
//   arm    the handheld (ARMv4T): the plain path's algorithm with its hot routines in
//          ARM code (tavi-opal-arm.h and tavi-opal-arm.S, tavi-jade-arm.h);
//   sse2   an x86-64 desktop: its own readers and code loops and the transforms in SSE2
//          (tavi-opal-sse2.h, tavi-jade-sse2.h);
//   plain  anywhere else, and wherever the build defines TAVIX_PLAIN_PATH: the
//          handheld's algorithm in C++ (tavi-opal-plain.h, tavi-jade-plain.h), which the
//          sanitizer builds and the plain fuzzers run.
// Every path decodes every frame to the same bytes.
#pragma once

#if defined(__arm__)
#define TAVIX_PATH arm
#define TAVIX_OPAL_PATH "tavi-opal-arm.h"
#define TAVIX_JADE_PATH "tavi-jade-arm.h"
#elif defined(__SSE2__) && !defined(TAVIX_PLAIN_PATH)
#define TAVIX_PATH sse2
#define TAVIX_OPAL_PATH "tavi-opal-sse2.h"
#define TAVIX_JADE_PATH "tavi-jade-sse2.h"
#else
#define TAVIX_PATH plain
#define TAVIX_OPAL_PATH "tavi-opal-plain.h"
#define TAVIX_JADE_PATH "tavi-jade-plain.h"
#endif
