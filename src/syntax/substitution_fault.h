// The faults that keys, replacements and matching can raise.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sakubun {

/// Which of the three inputs of a substitution a fault lies in.
enum class fault_subject {
  key,          ///< the key (a pattern)
  replacement,  ///< the replacement template
  text,         ///< the text being searched: the engine gave up on it
};

/// Every kind of fault. Positions are 0-based code point indices into the subject.
enum class fault_kind {
  // Escapes (keys and replacements).
  bad_escape,               ///< backslash and a letter the dialect does not list
  incomplete_escape,        ///< \x, \u, \U with too few hex digits; \N without "{" or "}"
  octal_out_of_range,       ///< octal escape above 377
  code_point_out_of_range,  ///< \U beyond U+10FFFF
  unknown_character_name,   ///< \N{...} that names no single character
  trailing_backslash,       ///< a backslash as the last character
  // Structure of a key.
  missing_parenthesis,     ///< "(" without its ")"
  unbalanced_parenthesis,  ///< ")" without its "("
  unterminated_set,        ///< "[" without its "]"
  bad_character_range,     ///< reversed range, or a range bound that is a class
  nothing_to_repeat,       ///< repetition at the start, after "|", "(" or an anchor
  multiple_repeat,         ///< repetition directly after a repetition
  repeat_count_too_large,  ///< count above 4294967294
  min_greater_than_max,    ///< {m,n} with m > n
  unknown_extension,       ///< "(?" followed by something the dialect does not list
  unterminated_comment,    ///< "(?#" without its ")"
  bad_flag,                ///< unknown flag, flag on and off, -a, a with u, missing ":"
  global_flags_not_at_start,
  variable_lookbehind,  ///< look-behind body without a fixed length
  bad_conditional,      ///< group 0 or more than two branches
  nesting_too_deep,     ///< groups nested deeper than the program supports
  key_too_large,        ///< beyond what the matching engine can compile
  // Groups and references (keys and replacements).
  invalid_group_reference,  ///< a group number the key does not have
  open_group_reference,     ///< reference to a group that is still open
  missing_group_name,       ///< "(?P<>", "\g<>"
  bad_group_name,           ///< a name that is not an identifier (or, in "\g<>", not a number)
  unterminated_group_name,  ///< "<" without ">" or "(" without ")" around a name
  group_name_redefined,     ///< two groups with one name
  unknown_group_name,       ///< a name the key does not define
  missing_less_than,        ///< "\g" without "<"
  // Matching.
  match_limit,     ///< the engine hit a limit (backtracking, stack or memory)
  text_too_large,  ///< replacements made a text larger than a run allows
  internal_error,  ///< the engine refused something it should have accepted
};

/// A short description of the kind, in words, e.g. "bad escape".
[[nodiscard]] std::string_view describe(fault_kind kind);

/// One fault: its kind, where it is, and the offending piece of text.
struct substitution_fault {
  fault_subject subject;
  fault_kind kind;
  std::size_t position = 0;  ///< code point index into the key or replacement, or into the
                             ///< text where the failed search started
  std::string fragment;      ///< the offending piece of the key or replacement, if any
  std::string detail;        ///< extra words from the engine, if any

  /// The fault in words, e.g. `bad escape "\p"`.
  [[nodiscard]] std::string message() const;
};

/// Thrown by substitution when a key, a replacement or a match fails.
class substitution_error : public std::runtime_error {
 public:
  explicit substitution_error(substitution_fault fault);
  [[nodiscard]] const substitution_fault& fault() const noexcept { return fault_; }

 private:
  substitution_fault fault_;
};

}  // namespace sakubun
