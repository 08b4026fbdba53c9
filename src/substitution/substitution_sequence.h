// A list of keys applied one after another to a text, each with a replacement of its own:
// the same result as one substitute_all call per key, in order, but each text is scanned
// once for all keys, and keys whose required text is absent are passed over. Keys that are
// plain text cost no compiling, so a list of a million of them costs little more than its
// texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "substitution.h"
#include "substitution_observer.h"

namespace sakubun {

/// A fault together with the rule that raised it.
class substitution_sequence_error : public substitution_error {
 public:
  substitution_sequence_error(substitution_fault fault, std::size_t rule)
      : substitution_error(std::move(fault)), rule_(rule) {}
  [[nodiscard]] std::size_t rule() const noexcept { return rule_; }

 private:
  std::size_t rule_;
};

class substitution_sequence {
 public:
  /// A key and the replacements it may be applied with. The texts and the list are not
  /// copied: they must outlive the sequence.
  struct rule {
    std::string_view key;
    std::span<const std::string_view> replacements;  ///< not empty
  };

  /// At most how many rules apply_to_lines is for.
  static constexpr std::size_t lines_at_once_rules = 32;

  /// No limit to the size of a text.
  static constexpr std::size_t unlimited = SIZE_MAX;

  /// Compiles every key that is not plain text (through `engine`'s cache) without reporting
  /// any fault yet: a fault is raised only when its rule is reached, just as separate calls
  /// would.
  substitution_sequence(substitution_engine& engine, const std::vector<rule>& rules);

  /// As above, with the rules given by `rule_at(i)` for i below `count`, so that a large table
  /// need not be copied into a list of rules first.
  substitution_sequence(substitution_engine& engine, std::size_t count,
                        const std::function<rule(std::size_t)>& rule_at);
  ~substitution_sequence();
  substitution_sequence(const substitution_sequence&) = delete;
  substitution_sequence& operator=(const substitution_sequence&) = delete;

  /// Applies rule i with its replacement number `choices[i]`, for every rule in order, to
  /// `text`. Throws substitution_sequence_error on the first fault: rule i's key, then its
  /// replacement, then its matching, then rule i+1, and so on; a rule whose replacements
  /// make the text larger than `max_size` bytes fails with text_too_large. Returns whether
  /// any key matched.
  bool apply(std::span<const std::size_t> choices, std::string& text,
             std::size_t max_size = unlimited);

  /// As above, with rule i's replacement number asked of `choose(i)` just before rule i is
  /// applied, so that nothing is chosen for rules after a fault.
  bool apply(const std::function<std::size_t(std::size_t)>& choose, std::string& text,
             std::size_t max_size = unlimited);

  /// As above, but the rules whose replacement is not needed, since their literal does not
  /// occur in the text and nothing about them can be faulty, are handed in runs to
  /// `pass_over(first, last)` (rules first to last - 1) instead of to choose, in the same
  /// order: a table of many keys of which few occur is passed over in a few calls.
  bool apply(const std::function<std::size_t(std::size_t)>& choose,
             const std::function<void(std::size_t, std::size_t)>& pass_over, std::string& text,
             std::size_t max_size = unlimited);

  /// Applies every rule with its first replacement. Where first_possible_match(text) was
  /// `no_match_before`, the text before it is not looked at again for the keys that occur.
  bool apply(std::string& text, std::size_t max_size = unlimited, std::size_t no_match_before = 0);

  /// Where in `text` a key may first match, or text.size() when none can: apply(text) would
  /// leave what stands before it as it is. May answer earlier, down to 0, where finding out
  /// costs as much as applying; always 0 before the first apply that went through, which
  /// checks every rule in order. Where it can, it also notes which rules may match from there to
  /// the end of that line, and an apply to those same bytes next takes them as noted.
  [[nodiscard]] std::size_t first_possible_match(std::string_view text) const;

  /// Whether apply_to_lines may be used, and is worth using: every key is plain text, not
  /// empty and without an LF, and every first replacement is plain text without one, so that
  /// no match reaches across a line's end and none puts one inside a line; and the keys are
  /// few, since each one found among the lines then costs a search of them all.
  [[nodiscard]] bool can_apply_to_lines() const;

  /// Whether applying leaves every line end where it was, so that each line comes out of
  /// apply as one line: the first two conditions above.
  [[nodiscard]] bool leaves_line_ends_alone() const;

  /// Whether every key is plain text, not empty and without an LF: each matches its own text
  /// and nothing else, which never reaches from one line into the next.
  [[nodiscard]] bool keys_stay_in_lines() const;

  /// Where can_apply_to_lines() holds: as apply(text), with `text` many lines at once (each
  /// ending with an LF), which it changes as applying it to each line alone would.
  bool apply_to_lines(std::string& text, std::size_t max_size = unlimited);

  /// The rules whose key matches in `text` as it stands, each searched for alone and nothing
  /// replaced, into `found` in ascending order: what apply would find with every replacement
  /// `\g<0>`. Only rules not yet in `left_out` are searched for; a rule whose key is faulty,
  /// or whose search stops at the engine's limits, is put into it. Neither changes what
  /// has_matched tells.
  void find_matching_rules(std::string_view text, std::vector<std::size_t>& found,
                           std::vector<bool>& left_out);

  /// The rules whose key may match in `text` (whose required text stands in it, or that have
  /// none), into `rules` in ascending order, without matching any: every rule whose key
  /// matches in a part of `text` is among them.
  void find_possible_rules(std::string_view text, std::vector<std::size_t>& rules);

  /// The texts the filter looks for on behalf of `rule`: every text in which its key matches
  /// holds one of them. One empty text where the rule must always be tried.
  [[nodiscard]] std::vector<std::string_view> required_texts(std::size_t rule) const;

  /// Whether the key of `rule` has matched in any text this sequence was applied to.
  [[nodiscard]] bool has_matched(std::size_t rule) const;

  /// Tells `observer` (null for none) of every rule applied and every match from now on.
  void observe(substitution_observer* observer);

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace sakubun
