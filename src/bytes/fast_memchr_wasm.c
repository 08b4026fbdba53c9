/* memchr for the WebAssembly build, with WebAssembly SIMD.
 *
 * Without JIT, PCRE2 looks for a key's first and required characters with memchr, over the
 * rest of the text each time the character it found falls behind (a caseless key looks for
 * a case that may stand nowhere): the C library's memchr, a word at a time, made such a key
 * over a megabyte of text many times slower than natively. Linked before the C library,
 * this one is used everywhere. */
#include <stddef.h>
#include <wasm_simd128.h>

void* memchr(const void* source, int c, size_t n) {
  const unsigned char* p = (const unsigned char*)source;
  const unsigned char byte = (unsigned char)c;
  const v128_t wanted = wasm_i8x16_splat((signed char)byte);
  /* Sixty-four bytes at a time, with one test for all of them: the byte is mostly far away.
   * Loads may be unaligned; none reads past the n bytes. */
  for (; n >= 64; p += 64, n -= 64) {
    const v128_t in0 = wasm_i8x16_eq(wasm_v128_load(p), wanted);
    const v128_t in16 = wasm_i8x16_eq(wasm_v128_load(p + 16), wanted);
    const v128_t in32 = wasm_i8x16_eq(wasm_v128_load(p + 32), wanted);
    const v128_t in48 = wasm_i8x16_eq(wasm_v128_load(p + 48), wanted);
    if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(in0, in16), wasm_v128_or(in32, in48)))) {
      continue;
    }
    const unsigned long long hits = (unsigned long long)(unsigned)wasm_i8x16_bitmask(in0) |
                                    (unsigned long long)(unsigned)wasm_i8x16_bitmask(in16) << 16 |
                                    (unsigned long long)(unsigned)wasm_i8x16_bitmask(in32) << 32 |
                                    (unsigned long long)(unsigned)wasm_i8x16_bitmask(in48) << 48;
    return (void*)(p + __builtin_ctzll(hits));
  }
  for (; n >= 16; p += 16, n -= 16) {
    const int hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), wanted));
    if (hits != 0) return (void*)(p + __builtin_ctz((unsigned)hits));
  }
  for (; n > 0; ++p, --n) {
    if (*p == byte) return (void*)p;
  }
  return NULL;
}
