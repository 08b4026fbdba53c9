// What a key's syntax tree says about the plain text any match needs, so that texts which
// cannot match are passed over without running the matcher.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "character_ranges.h"
#include "key_parser.h"

namespace sakubun {

/// Characters in a row, each a member of one set, that every text with a match holds
/// ("[ァ-ヶー]{3,}": three katakana in a row).
struct required_run {
  character_ranges members;
  std::size_t length = 0;
};

struct literal_facts {
  /// The key matches exactly this text and nothing else (no classes, anchors, groups with
  /// alternatives, case folding...). Only set for a non-empty text.
  std::optional<std::string> exact;
  /// A text that occurs in every text the key can match in: a match is impossible in a
  /// text that does not contain it. Empty when there is none.
  std::string required;
  /// With `exact`: where the whole match and each group stand in it, as byte offsets, start
  /// and end of group 0, then of group 1 and so on. A key with an exact text can match only
  /// one way, so its groups always stand in the same places.
  std::vector<std::size_t> exact_groups;
  /// When `required` is empty: a few texts of which every text the key can match in holds
  /// one (「(猫|犬)」: 猫 or 犬; 「(?i)yes」: its spellings of three letters). Empty when the
  /// key has no such texts either, or has `required`.
  std::vector<std::string> required_any;
  /// When there is neither `required` nor `required_any`: the longest run of members of one
  /// set that every text with a match holds, if any.
  std::optional<required_run> run;
};

/// The literal facts of a parsed key (UTF-8).
[[nodiscard]] literal_facts literal_facts_of(const parsed_key& key);

}  // namespace sakubun
