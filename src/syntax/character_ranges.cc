/*
 * Holds a set of code points as inclusive ranges appended in any order. The first read through
 * ranges() after an add sorts and merges them in place, so even a const read may rewrite the list.
 * Lookup and complement rely on that merged form.
 */
#include "character_ranges.h"

#include <algorithm>

namespace sakubun {

void character_ranges::add(const character_ranges& other) {
  for (const auto& r : other.ranges()) add(r.first, r.second);
}

void character_ranges::normalize() const {
  if (normalized_) return;
  std::sort(ranges_.begin(), ranges_.end());
  std::vector<range> merged;
  for (const auto& r : ranges_) {
    // The + 1 also joins neighbours: a-c and d-f become a-f.
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  ranges_ = std::move(merged);
  normalized_ = true;
}

const std::vector<character_ranges::range>& character_ranges::ranges() const {
  normalize();
  return ranges_;
}

character_ranges character_ranges::complement() const {
  character_ranges out;
  char32_t next = 0;
  for (const auto& r : ranges()) {
    if (r.first > next) out.add(next, r.first - 1);
    next = r.second + 1;
  }
  if (next <= 0x10FFFF) out.add(next, 0x10FFFF);
  return out;
}

bool character_ranges::contains(char32_t c) const {
  const auto& rs = ranges();
  // The largest possible end makes the search pass a range starting at c itself, so the step back
  // lands on it.
  auto it = std::upper_bound(rs.begin(), rs.end(), range{c, 0x10FFFF});
  if (it == rs.begin()) return false;
  --it;
  return c >= it->first && c <= it->second;
}

}  // namespace sakubun
