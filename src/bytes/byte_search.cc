#include "byte_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "simd.h"

namespace sakubun {

// Where `byte` first stands in `text` from `from` on, or npos. On Windows our own search:
// the C runtime that Windows programs get under Wine looks at a byte at a time. Elsewhere
// the C library's own search is the faster one. (The tests of find_line_feed hold both to a
// search a byte at a time.)
#if defined(_WIN32) && SAKUBUN_SSE2
std::size_t find_byte(std::string_view text, std::size_t from, char byte) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (from >= size) return std::string_view::npos;
  const __m128i wanted = _mm_set1_epi8(byte);
  auto matches = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted);
  };
  auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  };
  std::size_t at = from;
  // Sixty-four bytes at a time, with one test for all of them: the byte is rare.
  for (; size - at >= 64; at += 64) {
    const __m128i a = matches(at);
    const __m128i b = matches(at + 16);
    const __m128i c = matches(at + 32);
    const __m128i d = matches(at + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    return at + static_cast<std::size_t>(
                    std::countr_zero(bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48));
  }
  for (; size - at >= 16; at += 16) {
    if (const std::uint64_t found = bits(matches(at)); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  for (; at < size; ++at) {
    if (data[at] == byte) return at;
  }
  return std::string_view::npos;
}
#else
std::size_t find_byte(std::string_view text, std::size_t from, char byte) {
  return text.find(byte, from);
}
#endif


std::size_t find_last_line_feed(std::string_view text, std::size_t before) {
  before = std::min(before, text.size());
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  while (before >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + before - 8, 8);
    // Not zero exactly when a byte of `word` is an LF (a byte of `lf_zero` is zero); the
    // byte loop below then finds the last one within these eight bytes.
    const std::uint64_t lf_zero = word ^ (ones * '\n');
    const std::uint64_t found = (lf_zero - ones) & ~lf_zero & highs;
    if (found != 0) break;
    before -= 8;
  }
  while (before > 0) {
    if (text[--before] == '\n') return before;
  }
  return std::string_view::npos;
}
}  // namespace sakubun
