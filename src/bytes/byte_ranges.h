// Finds the next byte of a small set in a text, sixteen bytes at a time where the machine
// allows: what lets a search for a few rare bytes run at the speed of reading the text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <optional>

#include "block_hits.h"
#include "simd.h"

namespace sakubun {

/// A set of byte values held as a few ranges of consecutive values ("0" to "9", one byte).
class byte_ranges {
 public:
  static constexpr std::size_t max_ranges = 4;

  /// The set of the bytes flagged in `members`, or nothing when it takes more than
  /// max_ranges ranges.
  [[nodiscard]] static std::optional<byte_ranges> of(const std::array<bool, 256>& members);

  [[nodiscard]] bool contains(unsigned char byte) const { return members_[byte]; }

  /// The first position from `from` on (below `size`) whose byte is in the set, or `size`.
  [[nodiscard]] std::size_t find(const unsigned char* data, std::size_t from,
                                 std::size_t size) const;
  /// The same, a byte at a time: what machines without SSE2 use, and what find is checked
  /// against.
  [[nodiscard]] std::size_t find_bytewise(const unsigned char* data, std::size_t from,
                                          std::size_t size) const;

  /// Calls visit(position) for each position below `size` whose byte is in the set, in
  /// order, until a call returns false. One pass over the text however many members it
  /// holds: a search that started again after each of them would set itself up each time.
  template <typename Visit>
  void for_each(const unsigned char* data, std::size_t size, Visit&& visit) const;

 private:
  template <typename Visit>
  void for_each_bytewise(const unsigned char* data, std::size_t size, Visit& visit) const {
    for (std::size_t at = 0; at < size; ++at) {
      if (members_[data[at]] && !visit(at)) return;
    }
  }

  std::array<bool, 256> members_{};
  std::array<unsigned char, max_ranges> low_{};    ///< the first value of each range
  std::array<unsigned char, max_ranges> width_{};  ///< its last value minus its first
  std::size_t count_ = 0;
};

#if SAKUBUN_SSE2

template <typename Visit>
void byte_ranges::for_each(const unsigned char* data, std::size_t size, Visit&& visit) const {
  if (count_ == 0) return;
  if (size < 16) {
    for_each_bytewise(data, size, visit);
    return;
  }
  auto load = [data](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  // One range (digits, one byte) is the common set: its values stay in registers.
  if (count_ == 1) {
    const __m128i low = _mm_set1_epi8(static_cast<char>(low_[0]));
    const __m128i width = _mm_set1_epi8(static_cast<char>(width_[0]));
    visit_block_hits(
        size,
        [&](std::size_t at) {
          return static_cast<unsigned>(_mm_movemask_epi8(bytes_in_range(load(at), low, width)));
        },
        visit);
    return;
  }
  __m128i low[max_ranges];
  __m128i width[max_ranges];
  for (std::size_t r = 0; r < count_; ++r) {
    low[r] = _mm_set1_epi8(static_cast<char>(low_[r]));
    width[r] = _mm_set1_epi8(static_cast<char>(width_[r]));
  }
  visit_block_hits(
      size,
      [&](std::size_t at) {
        const __m128i v = load(at);
        __m128i hits = _mm_setzero_si128();
        for (std::size_t r = 0; r < count_; ++r)
          hits = _mm_or_si128(hits, bytes_in_range(v, low[r], width[r]));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
      },
      visit);
}

#else

template <typename Visit>
void byte_ranges::for_each(const unsigned char* data, std::size_t size, Visit&& visit) const {
  for_each_bytewise(data, size, visit);
}

#endif

}  // namespace sakubun
