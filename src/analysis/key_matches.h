// Where keys match among a list of texts, found with the engine's own matching, so that a key
// written as a pattern counts exactly as it does when the text is composed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "substitution.h"

namespace sakubun {

/// What searching a list of texts for one key found.
struct key_match {
  enum class outcome {
    absent,   ///< the key matches in none of the texts
    found,    ///< the key matches; `text` is the first text it matches in
    unknown,  ///< the key is faulty, or a search for it stopped at the engine's limits
  };
  outcome result = outcome::absent;
  std::size_t text = 0;
};

/// For each of `keys`, whether and where it first matches among `texts`. Each key is searched
/// for in each text as written, not in what earlier keys would make of it. A faulty key or a
/// search that stops gives `unknown` for that key and leaves the others' answers whole.
[[nodiscard]] std::vector<key_match> find_first_matches(substitution_engine& engine,
                                                        std::span<const std::string_view> keys,
                                                        std::span<const std::string_view> texts);

}  // namespace sakubun
