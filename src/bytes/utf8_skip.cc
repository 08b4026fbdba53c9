#include "utf8_skip.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "simd.h"

namespace sakubun {
namespace {

#if SAKUBUN_SSE2

// Thirty-two bytes at a time, as two blocks of sixteen. A stretch passes when every byte
// that is neither ASCII nor a continuation byte is a lead byte of the common kinds, and the
// continuation bytes stand exactly where the lead bytes before them call for them, those of a
// sequence that began in the stretch before included. Comparisons are of signed bytes: 80 to
// BF is -128 to -65, C0 to FF is -64 to -1.
std::size_t skip_blocks_sse2(const unsigned char* data, std::size_t from, std::size_t size) {
  auto at_least = [](__m128i v, int lowest) {
    return _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lowest - 1)));
  };
  auto equal = [](__m128i v, int byte) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)));
  };
  auto mask = [](__m128i low, __m128i high) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
  };
  // The lead bytes that admit only some continuation bytes, and those UTF-8 never uses
  // before F4: C0 and C1, E0, ED and F0.
  auto uncommon = [&](__m128i v) {
    return _mm_or_si128(
        _mm_or_si128(equal(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), 0xC0 - 256),
                     equal(v, 0xE0 - 256)),
        _mm_or_si128(equal(v, 0xED - 256), equal(v, 0xF0 - 256)));
  };
  // E1 to EF but ED: the lead bytes of three-byte sequences that admit every continuation
  // byte after them.
  auto common_three_lead = [&](__m128i v) {
    return _mm_andnot_si128(
        equal(v, 0xED - 256),
        _mm_and_si128(at_least(v, 0xE1 - 256), _mm_cmplt_epi8(v, _mm_set1_epi8(0xF0 - 256))));
  };
  std::size_t at = from;
  std::size_t boundary = from;  // where the last stretch that ended a character ended
  std::uint32_t carried = 0;    // continuation bytes due at the start of the next stretch
  while (size - at >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16));
    const std::uint32_t high = mask(a, b);
    if (high == 0 && carried == 0) {
      at += 32;
      boundary = at;
      continue;
    }
    const std::uint32_t lead = high & mask(at_least(a, 0xC0 - 256), at_least(b, 0xC0 - 256));
    if (lead == mask(common_three_lead(a), common_three_lead(b))) {
      // Every lead byte starts a sequence of three of the common kind (kana and kanji are all
      // such): each calls for the two continuation bytes after it, and nothing else is due.
      const std::uint64_t due = std::uint64_t{lead} << 1 | std::uint64_t{lead} << 2 | carried;
      if (static_cast<std::uint32_t>(due) != (high & ~lead)) break;
      carried = static_cast<std::uint32_t>(due >> 32);
      at += 32;
      if (carried == 0) boundary = at;
      continue;
    }
    const std::uint32_t lead34 = high & mask(at_least(a, 0xE0 - 256), at_least(b, 0xE0 - 256));
    const std::uint32_t lead4 = high & mask(at_least(a, 0xF0 - 256), at_least(b, 0xF0 - 256));
    const std::uint32_t beyond = high & mask(at_least(a, 0xF4 - 256), at_least(b, 0xF4 - 256));
    if ((beyond | mask(uncommon(a), uncommon(b))) != 0) break;
    const std::uint64_t due =
        std::uint64_t{lead} << 1 | std::uint64_t{lead34} << 2 | std::uint64_t{lead4} << 3 | carried;
    if (static_cast<std::uint32_t>(due) != (high & ~lead)) break;
    carried = static_cast<std::uint32_t>(due >> 32);
    at += 32;
    if (carried == 0) boundary = at;
  }
  return boundary;
}

#endif

#if SAKUBUN_AVX2

// As skip_blocks_sse2, sixty-four bytes at a time as two blocks of thirty-two. Helpers of
// their own rather than lambdas, which would not take the target of the function about them.
SAKUBUN_AVX2_FUNCTION inline __m256i bytes_at_least(__m256i v, int lowest) {
  return _mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(lowest - 1 - 256)));
}

SAKUBUN_AVX2_FUNCTION inline __m256i bytes_equal(__m256i v, int byte) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(byte - 256)));
}

SAKUBUN_AVX2_FUNCTION inline std::uint64_t mask_of(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// C0 and C1, E0, ED and F0: see skip_blocks_sse2.
SAKUBUN_AVX2_FUNCTION inline __m256i uncommon_leads(__m256i v) {
  return _mm256_or_si256(
      _mm256_or_si256(
          bytes_equal(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))), 0xC0),
          bytes_equal(v, 0xE0)),
      _mm256_or_si256(bytes_equal(v, 0xED), bytes_equal(v, 0xF0)));
}

// E1 to EF but ED.
SAKUBUN_AVX2_FUNCTION inline __m256i common_three_leads(__m256i v) {
  return _mm256_andnot_si256(bytes_equal(v, 0xED),
                             _mm256_andnot_si256(bytes_at_least(v, 0xF0), bytes_at_least(v, 0xE1)));
}

SAKUBUN_AVX2_FUNCTION std::size_t skip_blocks_avx2(const unsigned char* data, std::size_t from,
                                                   std::size_t size) {
  std::size_t at = from;
  std::size_t boundary = from;
  std::uint64_t carried = 0;  // continuation bytes due at the start of the next stretch
  while (size - at >= 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
    const std::uint64_t high = mask_of(a, b);
    if (high == 0 && carried == 0) {
      at += 64;
      boundary = at;
      continue;
    }
    const std::uint64_t lead = high & mask_of(bytes_at_least(a, 0xC0), bytes_at_least(b, 0xC0));
    // The leads of sequences of three bytes or more, and of four: kana and kanji are all of
    // the common three-byte kind, which needs no more looking.
    std::uint64_t lead34 = lead;
    std::uint64_t lead4 = 0;
    if (lead != mask_of(common_three_leads(a), common_three_leads(b))) {
      lead34 = high & mask_of(bytes_at_least(a, 0xE0), bytes_at_least(b, 0xE0));
      lead4 = high & mask_of(bytes_at_least(a, 0xF0), bytes_at_least(b, 0xF0));
      const std::uint64_t beyond = high & mask_of(bytes_at_least(a, 0xF4), bytes_at_least(b, 0xF4));
      if ((beyond | mask_of(uncommon_leads(a), uncommon_leads(b))) != 0) break;
    }
    // The continuation bytes each lead calls for, in this stretch and past its end.
    const std::uint64_t due = lead << 1 | lead34 << 2 | lead4 << 3 | carried;
    if (due != (high & ~lead)) break;
    carried = lead >> 63 | lead34 >> 62 | lead4 >> 61;
    at += 64;
    if (carried == 0) boundary = at;
  }
  return boundary;
}

#endif

#if !SAKUBUN_SSE2

std::uint64_t load_little_endian(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Whether the low three bytes of `word` are a three-byte sequence of the common kind.
bool is_common_three_byte(std::uint64_t word) {
  const std::uint64_t lead = word & 0xFF;
  return (word & 0xC0C0F0) == 0x8080E0 && lead != 0xE0 && lead != 0xED;
}

// Eight bytes at a time: runs of ASCII, and the three-byte sequences of kana and kanji.
std::size_t skip_blocks_portable(const unsigned char* data, std::size_t from, std::size_t size) {
  std::size_t at = from;
  while (size - at >= 8) {
    const std::uint64_t word = load_little_endian(data + at);
    const std::uint64_t high_bits = word & 0x8080808080808080u;
    if (high_bits == 0) {
      at += 8;
    } else if ((word & 0x80) == 0) {
      at += static_cast<std::size_t>(std::countr_zero(high_bits)) / 8;  // the ASCII before
    } else if (is_common_three_byte(word)) {
      at += is_common_three_byte(word >> 24) ? 6 : 3;
    } else {
      break;
    }
  }
  return at;
}

#endif

// The best way this build and processor have, told once.
utf8_skip_way best_way() {
#if SAKUBUN_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return utf8_skip_way::avx2;
#endif
  return SAKUBUN_SSE2 ? utf8_skip_way::sse2 : utf8_skip_way::portable;
}

}  // namespace

std::vector<utf8_skip_way> utf8_skip_ways() {
  std::vector<utf8_skip_way> ways{SAKUBUN_SSE2 ? utf8_skip_way::sse2 : utf8_skip_way::portable};
  if (best_way() == utf8_skip_way::avx2) ways.push_back(utf8_skip_way::avx2);
  return ways;
}

std::size_t skip_common_utf8(const unsigned char* data, std::size_t from, std::size_t size,
                             utf8_skip_way way) {
  switch (way) {
#if SAKUBUN_AVX2
    case utf8_skip_way::avx2:
      return skip_blocks_avx2(data, from, size);
#endif
#if SAKUBUN_SSE2
    case utf8_skip_way::sse2:
      return skip_blocks_sse2(data, from, size);
#else
    case utf8_skip_way::portable:
      return skip_blocks_portable(data, from, size);
#endif
    default:
      return from;  // a way this build has not: nothing passed
  }
}

std::size_t skip_common_utf8(const unsigned char* data, std::size_t from, std::size_t size) {
  static const utf8_skip_way way = best_way();
  return skip_common_utf8(data, from, size, way);
}

}  // namespace sakubun
