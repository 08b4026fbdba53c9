// Which characters match each other when case is ignored. In Unicode mode two characters
// match when the simple case mappings (lower, upper, title, folding) connect them, so
// "k" matches the Kelvin sign and "i" matches dotted and dotless I; in ASCII mode only
// the ASCII letters fold.
#pragma once

#include <vector>

#include "character_ranges.h"

namespace sakubun {

/// Every character that matches `c` with case ignored, `c` included, in ascending order.
[[nodiscard]] std::vector<char32_t> case_variants(char32_t c, bool ascii);

/// `set` together with every case variant of its members.
[[nodiscard]] character_ranges close_over_case(const character_ranges& set, bool ascii);

}  // namespace sakubun
