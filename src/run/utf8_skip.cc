#include "utf8_skip.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SAKUBUN_PORTABLE_ONLY)
#include <emmintrin.h>
#define SAKUBUN_UTF8_SSE2 1
#endif

namespace sakubun {
namespace {

#ifdef SAKUBUN_UTF8_SSE2

// Sixteen bytes at a time. Each byte is sorted by its range (as a signed byte, 80 to BF is
// -128 to -65 and so on); a block passes when every byte that is neither ASCII nor a
// continuation byte is a lead byte of the common kinds, and the continuation bytes stand
// exactly where the lead bytes before them call for them, those of a sequence that began in
// the block before included.
std::size_t skip_blocks(const unsigned char* data, std::size_t from, std::size_t size) {
  auto in_range = [](__m128i v, int low, int high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  std::size_t at = from;
  std::size_t boundary = from;  // where the last block that ended a character ended
  unsigned carried = 0;         // continuation bytes due at the start of the next block
  while (size - at >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (high == 0 && carried == 0) {
      at += 16;
      boundary = at;
      continue;
    }
    // Below -64 as a signed byte: 80 to BF.
    const auto continuation = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(-64)))));
    const auto lead2 = static_cast<unsigned>(_mm_movemask_epi8(in_range(v, -62, -33)));
    const __m128i lead3_bytes = _mm_andnot_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED))), in_range(v, -31, -17));
    const auto lead3 = static_cast<unsigned>(_mm_movemask_epi8(lead3_bytes));
    const auto lead4 = static_cast<unsigned>(_mm_movemask_epi8(in_range(v, -15, -13)));
    if ((high & ~(continuation | lead2 | lead3 | lead4)) != 0) break;
    const unsigned due =
        carried | lead2 << 1 | lead3 << 1 | lead3 << 2 | lead4 << 1 | lead4 << 2 | lead4 << 3;
    if ((due & 0xFFFF) != continuation) break;
    carried = due >> 16;
    at += 16;
    if (carried == 0) boundary = at;
  }
  return boundary;
}

#else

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
std::size_t skip_blocks(const unsigned char* data, std::size_t from, std::size_t size) {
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

}  // namespace

std::size_t skip_common_utf8(const unsigned char* data, std::size_t from, std::size_t size) {
  return skip_blocks(data, from, size);
}

}  // namespace sakubun
