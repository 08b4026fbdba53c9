// What the SSE2 searches of byte_ranges and byte_pairs share: a byte range test on sixteen
// bytes at once, and the walk over sixteen positions at a time that hands on each hit.
#pragma once

#include <bit>
#include <cstddef>

#include "simd.h"

#if SAKUBUN_SSE2

namespace sakubun {

/// Each byte of `v` that lies from `low` to `low + width`, as all ones. A byte is in the range
/// when its distance above the first value, wrapping below it, is at most the width: the
/// smaller of the two is then the distance itself.
inline __m128i bytes_in_range(__m128i v, __m128i low, __m128i width) {
  const __m128i distance = _mm_sub_epi8(v, low);
  return _mm_cmpeq_epi8(_mm_min_epu8(distance, width), distance);
}

/// Calls visit(position) for each hit among `positions` (at least 16) positions, in order,
/// until a call returns false; hits_at(base) gives those of the sixteen from base on as the
/// bits of a mask. The last block overlaps the one before, its positions seen already masked
/// out.
template <typename HitsAt, typename Visit>
void visit_block_hits(std::size_t positions, HitsAt&& hits_at, Visit&& visit) {
  for (std::size_t block = 0;;) {
    std::size_t base = block;
    unsigned mask;
    if (positions - block >= 16) {
      mask = hits_at(block);
      block += 16;
    } else {
      base = positions - 16;
      mask = hits_at(base) & (~0u << (block - base));
      block = positions;
    }
    for (; mask != 0; mask &= mask - 1) {
      if (!visit(base + static_cast<std::size_t>(std::countr_zero(mask)))) return;
    }
    if (block == positions) return;
  }
}

}  // namespace sakubun

#endif
