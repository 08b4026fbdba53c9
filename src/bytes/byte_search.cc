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

std::size_t find_text_bytewise(std::string_view text, std::string_view needle,
                               std::size_t from) {
  // Look for the needle's last byte first: in UTF-8 that is the byte that varies most,
  // where a first byte such as E3 would stop at almost every Japanese character.
  const std::size_t n = needle.size();
  const char last = needle.back();
  for (std::size_t i = from + n - 1; i < text.size();) {
    const void* hit = std::memchr(text.data() + i, last, text.size() - i);
    if (hit == nullptr) return std::string_view::npos;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (n == 1 || std::memcmp(text.data() + i - (n - 1), needle.data(), n - 1) == 0) {
      return i - (n - 1);
    }
    ++i;
  }
  return std::string_view::npos;
}

#if SAKUBUN_SSE2
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
  const std::size_t n = needle.size();
  const std::size_t size = text.size();
  if (n == 1) return find_byte(text, from, needle[0]);
  if (from >= size || size - from < n) return std::string_view::npos;
  const char* const data = text.data();
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[n - 1]);
  // The places from base on whose first and last bytes agree with the needle's, as bits.
  auto agreeing = [&](std::size_t base) {
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base + n - 1));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
  };
  // Those that hold the needle: first and last bytes agree; those between are compared.
  auto first_holding = [&](std::size_t base, unsigned places) {
    for (; places != 0; places &= places - 1) {
      const std::size_t place = base + static_cast<std::size_t>(std::countr_zero(places));
      if (std::memcmp(data + place + 1, needle.data() + 1, n - 2) == 0) return place;
    }
    return std::string_view::npos;
  };
  // A text too short for sixteen places is searched a byte at a time.
  if (size - from < n - 1 + 16) return find_text_bytewise(text, needle, from);
  std::size_t at = from;
  // Thirty-two places at a time while none agree, which is most of a text.
  for (; size - at >= n - 1 + 32; at += 32) {
    const unsigned low = agreeing(at);
    const unsigned high = agreeing(at + 16);
    if ((low | high) == 0) continue;
    if (const std::size_t place = first_holding(at, low); place != std::string_view::npos) {
      return place;
    }
    if (const std::size_t place = first_holding(at + 16, high); place != std::string_view::npos) {
      return place;
    }
  }
  for (; size - at >= n - 1 + 16; at += 16) {
    if (const std::size_t place = first_holding(at, agreeing(at)); place != std::string_view::npos) {
      return place;
    }
  }
  if (at + n - 1 == size) return std::string_view::npos;
  // The last sixteen places, less those seen already.
  const std::size_t base = size - (n - 1) - 16;
  return first_holding(base, agreeing(base) & (~0u << (at - base)));
}
#else
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
  return find_text_bytewise(text, needle, from);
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
