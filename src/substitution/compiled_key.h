// A key compiled for PCRE2 (UTF mode, JIT), with the matching limits the program uses.
#pragma once

#include <pcre2.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "character_run.h"
#include "search_budget.h"

namespace sakubun {

/// The per-run resources every match shares: a match context with raised limits and a
/// JIT stack large enough for long lines.
class match_resources {
 public:
  explicit match_resources(const search_limits& limits = {});
  ~match_resources();
  match_resources(const match_resources&) = delete;
  match_resources& operator=(const match_resources&) = delete;
  [[nodiscard]] pcre2_match_context* context() const { return context_; }
  [[nodiscard]] const search_limits& limits() const { return limits_; }
  /// Sets the steps a search may take, where they differ from those last set.
  void set_match_steps(std::uint32_t steps) const {
    if (steps != match_steps_) {
      pcre2_set_match_limit(context_, steps);
      match_steps_ = steps;
    }
  }

 private:
  search_limits limits_;
  pcre2_match_context* context_ = nullptr;
  mutable std::uint32_t match_steps_ = 0;
  pcre2_jit_stack* jit_stack_ = nullptr;
};

class compiled_key {
 public:
  /// Parses, checks, translates and compiles `key`. Throws substitution_error.
  explicit compiled_key(std::string_view key);
  ~compiled_key();
  compiled_key(const compiled_key&) = delete;
  compiled_key& operator=(const compiled_key&) = delete;

  [[nodiscard]] int group_count() const { return group_count_; }
  [[nodiscard]] const std::map<std::string, int, std::less<>>& group_names() const {
    return group_names_;
  }
  /// The translation handed to PCRE2; empty for a key with an exact text.
  [[nodiscard]] const std::string& pcre2_pattern() const { return pattern_; }
  /// Set when the key matches exactly this text: then a plain search finds its matches and
  /// PCRE2 is not needed.
  [[nodiscard]] const std::optional<std::string>& exact_text() const { return exact_text_; }
  /// With exact_text: where the match and each group stand in it (see literal_facts), and
  /// room for the offsets of one match.
  [[nodiscard]] std::span<const std::size_t> exact_groups() const { return exact_groups_; }
  [[nodiscard]] std::span<PCRE2_SIZE> exact_ovector() { return exact_ovector_; }
  /// A text that every text with a match contains; empty when there is none.
  [[nodiscard]] const std::string& required_text() const { return required_text_; }
  /// Without a required text: texts of which every text with a match holds one (see
  /// literal_facts::required_any); empty when there are none.
  [[nodiscard]] const std::vector<std::string>& required_any() const { return required_any_; }
  /// Without either: a run of characters from one set that every text with a match holds
  /// (see literal_facts::run); null when there is none.
  [[nodiscard]] const character_run* required_run() const {
    return required_run_ ? &*required_run_ : nullptr;
  }

  /// Searches `text` from byte `offset` with PCRE2 `options` (0, or ANCHORED with
  /// NOTEMPTY_ATSTART); not for keys with an exact text. Returns false for no match; on a
  /// match, `ovector()` holds the offsets. What the search did is taken from `budget`.
  /// Throws substitution_error (subject text) when the engine gives up or the budget is
  /// spent.
  bool match(std::string_view text, std::size_t offset, std::uint32_t options,
             const match_resources& resources, search_budget& budget);
  [[nodiscard]] const PCRE2_SIZE* ovector() const { return ovector_; }

 private:
  void prepare_for_matching();
  int search(std::string_view text, std::size_t end, std::size_t offset, std::uint32_t options,
             std::uint32_t steps, const match_resources& resources);

  int group_count_ = 0;
  std::map<std::string, int, std::less<>> group_names_;
  std::string pattern_;
  std::optional<std::string> exact_text_;
  std::vector<std::size_t> exact_groups_;
  std::vector<PCRE2_SIZE> exact_ovector_;
  std::string required_text_;
  std::vector<std::string> required_any_;
  std::optional<character_run> required_run_;
  pcre2_code* code_ = nullptr;
  pcre2_match_data* match_data_ = nullptr;  ///< made, with the JIT code, on the first search
  PCRE2_SIZE* ovector_ = nullptr;
  bool jit_partial_ = false;  ///< the JIT code for searching a window is made
};

/// Why a search stopped (a PCRE2 match error code), in the user's language where the program
/// has words for it and in PCRE2's English otherwise.
[[nodiscard]] std::string stopped_search_words(int code);

}  // namespace sakubun
