// Sets of code points as sorted, disjoint ranges; the form in which sets are emitted.
#pragma once

#include <utility>
#include <vector>

namespace sakubun {

class character_ranges {
 public:
  using range = std::pair<char32_t, char32_t>;  ///< inclusive

  void add(char32_t low, char32_t high) {
    ranges_.emplace_back(low, high);
    normalized_ = false;
  }
  void add(const character_ranges& other);
  /// Everything from U+0000 to U+10FFFF that is not in the set.
  [[nodiscard]] character_ranges complement() const;
  [[nodiscard]] bool contains(char32_t c) const;
  [[nodiscard]] bool empty() const { return ranges_.empty(); }
  [[nodiscard]] const std::vector<range>& ranges() const;

 private:
  void normalize() const;
  mutable std::vector<range> ranges_;
  mutable bool normalized_ = true;
};

}  // namespace sakubun
