// What a caller may watch of a list of keys being applied: each key that is applied and
// each of its matches. The web page's trace of where every piece of the text came from is
// built from it; a run without an observer does no work for it.
#pragma once

#include <pcre2.h>

#include <cstddef>
#include <string_view>

namespace sakubun {

class replacement_template;

class substitution_observer {
 public:
  virtual ~substitution_observer() = default;

  /// Rule `rule` is about to be applied, with its replacement number `choice`: `parsed`, or
  /// when that is null the plain text `text`. Its matches follow, then rule_applied if there
  /// was any; a rule that matched nothing leaves the text as it was.
  virtual void rule_started(std::size_t rule, std::size_t choice,
                            const replacement_template* parsed, std::string_view text) = 0;

  /// One match, in order: bytes [start, end) of the text became bytes [out_start, out_end)
  /// of the new text. `ovector` holds the match's group offsets; only their differences
  /// mean anything (a key that is plain text is matched against its own text).
  virtual void matched(std::size_t start, std::size_t end, std::size_t out_start,
                       std::size_t out_end, const PCRE2_SIZE* ovector) = 0;

  /// The new text has replaced the old one.
  virtual void rule_applied(std::size_t rule) = 0;
};

}  // namespace sakubun
