// Finds where a byte of one range is followed by a byte of another, for a few such pairs of
// ranges, sixteen positions at a time where the machine allows: in UTF-8, the lead byte and
// the second byte of a script's characters, which a search for lead bytes alone would not
// tell from the characters of its neighbouring scripts (katakana from hiragana: both E3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "block_hits.h"
#include "simd.h"

namespace sakubun {

class byte_pairs {
 public:
  static constexpr std::size_t max_pairs = 4;

  /// Byte values from `low` to `high`.
  struct range {
    unsigned char low;
    unsigned char high;
  };
  struct pair {
    range first;
    range second;
  };

  /// The set of those pairs, or nothing when there are more than max_pairs.
  [[nodiscard]] static std::optional<byte_pairs> of(std::span<const pair> pairs);

  /// Calls visit(position) for each position below `size - 1` whose byte and the next one
  /// make one of the pairs, in order, until a call returns false.
  template <typename Visit>
  void for_each(const unsigned char* data, std::size_t size, Visit&& visit) const;

 private:
  template <typename Visit>
  void for_each_bytewise(const unsigned char* data, std::size_t size, Visit& visit) const {
    for (std::size_t at = 0; at + 1 < size; ++at) {
      if ((first_[data[at]] & second_[data[at + 1]]) != 0 && !visit(at)) return;
    }
  }

  /// For each byte value, one bit for each pair whose first (second) range holds it.
  std::array<std::uint8_t, 256> first_{};
  std::array<std::uint8_t, 256> second_{};
  std::array<pair, max_pairs> pairs_{};
  std::size_t count_ = 0;
};

#if SAKUBUN_SSE2

template <typename Visit>
void byte_pairs::for_each(const unsigned char* data, std::size_t size, Visit&& visit) const {
  if (count_ == 0) return;
  // Position p is looked at through the bytes at p and p + 1: sixteen positions need
  // seventeen bytes. The last block overlaps the one before.
  if (size < 17) {
    for_each_bytewise(data, size, visit);
    return;
  }
  auto load = [data](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  __m128i low[2][max_pairs];
  __m128i width[2][max_pairs];
  for (std::size_t r = 0; r < count_; ++r) {
    const range ends[2] = {pairs_[r].first, pairs_[r].second};
    for (int k = 0; k < 2; ++k) {
      low[k][r] = _mm_set1_epi8(static_cast<char>(ends[k].low));
      width[k][r] = _mm_set1_epi8(static_cast<char>(ends[k].high - ends[k].low));
    }
  }
  auto pairs_at = [&](std::size_t at) {
    const __m128i first = load(at);
    const __m128i second = load(at + 1);
    __m128i hits = _mm_setzero_si128();
    for (std::size_t r = 0; r < count_; ++r) {
      hits = _mm_or_si128(hits, _mm_and_si128(bytes_in_range(first, low[0][r], width[0][r]),
                                              bytes_in_range(second, low[1][r], width[1][r])));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  visit_block_hits(size - 1, pairs_at, visit);
}

#else

template <typename Visit>
void byte_pairs::for_each(const unsigned char* data, std::size_t size, Visit&& visit) const {
  for_each_bytewise(data, size, visit);
}

#endif

}  // namespace sakubun
