// How many characters a part of a key can match, the least and the most: what a look-behind
// needs (one fixed length), and what tells a repetition of something that matches no
// characters, which needs a form PCRE2 can measure.
#pragma once

#include <cstdint>
#include <vector>

#include "key_syntax.h"

namespace sakubun {

struct width_range {
  static constexpr std::uint64_t unlimited = UINT64_MAX;
  std::uint64_t min = 0;
  std::uint64_t max = 0;  ///< `unlimited` when there is no bound

  [[nodiscard]] bool fixed() const { return min == max; }
};

/// The width of `n`. `group_bodies[g]` is the body of group g, for back-references.
[[nodiscard]] width_range width_of(const key_syntax::node& n,
                                   const std::vector<const key_syntax::node*>& group_bodies);

}  // namespace sakubun
