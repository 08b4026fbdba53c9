// Parses a key in the program's own pattern dialect into a syntax tree, and checks it:
// every fault is reported with its kind and its code point position in the key.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "key_syntax.h"

namespace sakubun {

/// Deepest nesting of groups that a key may use; deeper keys are rejected, not crashed on.
inline constexpr int max_key_nesting = 200;

struct parsed_key {
  key_syntax::node_ptr root;
  int group_count = 0;
  std::map<std::string, int, std::less<>> group_names;  ///< UTF-8 name -> group number
  std::vector<const key_syntax::node*> group_bodies;    ///< by group number; [0] is null
};

/// Parses and validates `key` (valid UTF-8). Throws substitution_error (subject key).
[[nodiscard]] parsed_key parse_key(std::string_view key);

}  // namespace sakubun
