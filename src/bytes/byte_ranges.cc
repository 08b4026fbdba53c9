/*
 * Turns a table of flagged bytes into at most max_ranges runs for the block search, keeping the
 * table itself for bytewise lookups, and finds a single position by stopping for_each at its first
 * hit.
 */
#include "byte_ranges.h"

#include <bit>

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
    // Checked only when another run turns up, so exactly max_ranges runs still succeed.
    if (set.count_ == max_ranges) return std::nullopt;
    set.low_[set.count_] = static_cast<unsigned char>(value);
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

std::size_t byte_ranges::find(const unsigned char* data, std::size_t from, std::size_t size) const {
  if (from >= size) return size;
  // Stays at size when nothing is visited, which is the not-found result.
  std::size_t first = size;
  for_each(data + from, size - from, [&](std::size_t at) {
    first = from + at;
    return false;
  });
  return first;
}

}  // namespace sakubun
