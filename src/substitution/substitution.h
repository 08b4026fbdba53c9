// Applies a key to a text: every match of the key is replaced by the expanded replacement.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "search_budget.h"
#include "substitution_fault.h"

namespace sakubun {

/// Holds every key and replacement compiled so far, so that each is parsed and compiled
/// once per run however often it is applied. Faults are remembered too, so a bad key or
/// replacement fails the same way every time it is used.
class substitution_engine {
 public:
  /// `limits` bound the matching work; the defaults suit every realistic text.
  explicit substitution_engine(const search_limits& limits = {});
  ~substitution_engine();
  substitution_engine(const substitution_engine&) = delete;
  substitution_engine& operator=(const substitution_engine&) = delete;

  /// Replaces every match of `key` in `text` by `replacement`, expanded against the match.
  /// The key is checked first, then the replacement, both before the text is looked at.
  /// All three are UTF-8; the caller has checked that they are valid.
  /// Throws substitution_error on a faulty key or replacement, or when matching fails.
  [[nodiscard]] std::string substitute_all(std::string_view key, std::string_view replacement,
                                           std::string_view text);

  /// As above, but writes the result into `out` (cleared first) and returns whether any
  /// match was found. Lets a caller reuse one buffer for many texts.
  bool substitute_all_into(std::string_view key, std::string_view replacement,
                           std::string_view text, std::string& out);

  [[nodiscard]] const search_limits& limits() const;

 private:
  friend class substitution_sequence;
  struct cache;
  std::unique_ptr<cache> cache_;
};

/// One-off substitution with a fresh engine; convenient in tests.
[[nodiscard]] std::string substitute_all(std::string_view key, std::string_view replacement,
                                         std::string_view text);

}  // namespace sakubun
