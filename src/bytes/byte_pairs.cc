/*
 * Builds a pair set in two forms: bit tables for the bytewise walk, ranges for the SSE2 one.
 */
#include "byte_pairs.h"

namespace sakubun {

std::optional<byte_pairs> byte_pairs::of(std::span<const pair> pairs) {
  if (pairs.size() > max_pairs) return std::nullopt;
  byte_pairs set;
  for (const pair& p : pairs) {
    // Both tables share a pair's bit, so ANDing two entries cannot mix different pairs.
    const auto bit = static_cast<std::uint8_t>(1u << set.count_);
    for (unsigned byte = p.first.low; byte <= p.first.high; ++byte) set.first_[byte] |= bit;
    for (unsigned byte = p.second.low; byte <= p.second.high; ++byte) set.second_[byte] |= bit;
    set.pairs_[set.count_++] = p;
  }
  return set;
}

}  // namespace sakubun
