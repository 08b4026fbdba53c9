/* memchr for the WebAssembly build, sixteen bytes at a time with WebAssembly SIMD.
 *
 * Without JIT, PCRE2 looks for a key's required character ahead of every attempt with
 * memchr, and the C library's byte-by-byte memchr made a caseless key over a megabyte of
 * text many times slower than natively. Linked before the C library, this one is used
 * everywhere. */
#include <stddef.h>
#include <wasm_simd128.h>

void* memchr(const void* source, int c, size_t n) {
  const unsigned char* p = (const unsigned char*)source;
  const unsigned char byte = (unsigned char)c;
  const v128_t wanted = wasm_i8x16_splat((signed char)byte);
  for (; n >= 16; p += 16, n -= 16) {
    /* Loads may be unaligned; none reads past the n bytes. */
    const int hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), wanted));
    if (hits != 0) return (void*)(p + __builtin_ctz((unsigned)hits));
  }
  for (; n > 0; ++p, --n) {
    if (*p == byte) return (void*)p;
  }
  return NULL;
}
