/*
 * Compresses a table of 256 flags into at most four ranges, then searches bytes for a member. With
 * SSE2, find tests sixteen bytes at once against each range and may finish with a load that
 * overlaps bytes already searched; shorter texts, and builds without SSE2, go through the flags
 * byte by byte. Flags and ranges have to describe the same set, since the text's length can decide
 * which of them is read.
 */
#include "byte_range_search.h"

#include <bit>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SAKUBUN_PORTABLE_ONLY)
#include <emmintrin.h>
#define SAKUBUN_RANGES_SSE2 1
#endif

namespace sakubun {

std::optional<byte_ranges> byte_ranges::of(const std::array<bool, 256>& members) {
  byte_ranges set;
  set.members_ = members;
  for (unsigned value = 0; value < 256;) {
    if (!members[value]) {
      ++value;
      continue;
    }
    unsigned last = value;
    while (last + 1 < 256 && members[last + 1]) ++last;
    if (set.count_ == max_ranges) return std::nullopt;
    set.low_[set.count_] = static_cast<unsigned char>(value);
    // The width is one less than the number of values, so even all 256 fit in a byte: low 0, width
    // 255.
    set.width_[set.count_] = static_cast<unsigned char>(last - value);
    ++set.count_;
    value = last + 1;
  }
  return set;
}

std::size_t byte_ranges::find_bytewise(const unsigned char* data, std::size_t from,
                                       std::size_t size) const {
  while (from < size && !members_[data[from]]) ++from;
  return from;
}

#ifdef SAKUBUN_RANGES_SSE2

std::size_t byte_ranges::find(const unsigned char* data, std::size_t from, std::size_t size) const {
  if (count_ == 0 || from >= size) return size;
  // The closing load starts at size - 16, which would wrap for a shorter text.
  if (size < 16) return find_bytewise(data, from, size);
  __m128i low[max_ranges];
  __m128i width[max_ranges];
  for (std::size_t r = 0; r < count_; ++r) {
    low[r] = _mm_set1_epi8(static_cast<char>(low_[r]));
    width[r] = _mm_set1_epi8(static_cast<char>(width_[r]));
  }
  // A byte is in a range when its distance above the first value, wrapping below it, is at
  // most the range's width: the smaller of the two is then the distance itself.
  auto members_at = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i hits = _mm_setzero_si128();
    for (std::size_t r = 0; r < count_; ++r) {
      // For 0x30 to 0x39 the width is 9: byte 0x35 has distance 5 and minimum 5, a hit; byte 0x2F
      // wraps to 255 with minimum 9, a miss.
      const __m128i distance = _mm_sub_epi8(v, low[r]);
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(distance, width[r]), distance));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  for (; size - from >= 16; from += 16) {
    if (const unsigned mask = members_at(from); mask != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  if (from == size) return size;
  // The last sixteen bytes, of which those before `from` were searched already.
  const unsigned mask = members_at(size - 16) >> (from - (size - 16));
  // Bit 0 now stands for `from`: with 20 bytes and `from` at 16, the load starts at 4 and the
  // shift is 12.
  return mask == 0 ? size : from + static_cast<std::size_t>(std::countr_zero(mask));
}

#else

std::size_t byte_ranges::find(const unsigned char* data, std::size_t from, std::size_t size) const {
  return find_bytewise(data, from, size);
}

#endif

}  // namespace sakubun
