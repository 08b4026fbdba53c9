// The one switch between the byte helpers' SSE2 paths and their portable twins.
//
// SAKUBUN_SSE2 is 1 where the processor has SSE2 (every x86-64 one) and the build did not ask
// for the portable code alone (SAKUBUN_PORTABLE_ONLY, which the portable test leg sets so that
// the twins are compiled and tested on this machine too); 0 otherwise. The WebAssembly build
// takes the SSE2 paths too: the web preset compiles with -msimd128 -msse2, under which
// Emscripten's <emmintrin.h> turns each intrinsic the helpers use into one WebAssembly SIMD
// instruction (node and every current browser run them). Without -msimd128 a WebAssembly
// build gets the portable twins.
#pragma once

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SAKUBUN_PORTABLE_ONLY) && \
    (!defined(__wasm__) || defined(__wasm_simd128__))
#include <emmintrin.h>
#define SAKUBUN_SSE2 1
#else
#define SAKUBUN_SSE2 0
#endif

// SAKUBUN_AVX2 is 1 where an x86 build with SSE2 paths can also build AVX2 ones (GCC and
// Clang, with a target attribute per function), to be taken where the processor running the
// program has AVX2; which one runs is then told at run time. 0 in the WebAssembly build.
#if SAKUBUN_SSE2 && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && \
    !defined(__wasm__)
#include <immintrin.h>
#define SAKUBUN_AVX2 1
#define SAKUBUN_AVX2_FUNCTION __attribute__((target("avx2")))
#else
#define SAKUBUN_AVX2 0
#endif
