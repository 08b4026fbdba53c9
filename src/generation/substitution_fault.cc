/*
 * Turns a fault's kind, fragment and detail into one readable line and carries it in an exception.
 * The error's constructor asks the fault for its message, which starts from the fixed phrase for
 * the kind and adds whichever of the two optional parts are present. The exception then holds both
 * the finished text and the structured fault, so a catcher can show one or inspect the other.
 */
#include "substitution_fault.h"

namespace sakubun {

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler warn when an enumerator lacks its phrase.
std::string_view describe(fault_kind kind) {
  switch (kind) {
    case fault_kind::bad_escape: return "bad escape";
    case fault_kind::incomplete_escape: return "incomplete escape";
    case fault_kind::octal_out_of_range: return "octal escape value outside of range 0-0o377";
    case fault_kind::code_point_out_of_range: return "code point beyond U+10FFFF";
    case fault_kind::unknown_character_name: return "undefined character name";
    case fault_kind::trailing_backslash: return "backslash at the end";
    case fault_kind::missing_parenthesis: return "missing ), unterminated group";
    case fault_kind::unbalanced_parenthesis: return "unbalanced parenthesis";
    case fault_kind::unterminated_set: return "unterminated character set";
    case fault_kind::bad_character_range: return "bad character range";
    case fault_kind::nothing_to_repeat: return "nothing to repeat";
    case fault_kind::multiple_repeat: return "multiple repeat";
    case fault_kind::repeat_count_too_large: return "repetition number too large";
    case fault_kind::min_greater_than_max: return "min repeat greater than max repeat";
    case fault_kind::unknown_extension: return "unknown extension";
    case fault_kind::unterminated_comment: return "missing ), unterminated comment";
    case fault_kind::bad_flag: return "bad inline flags";
    case fault_kind::global_flags_not_at_start: return "global flags not at the start of the key";
    case fault_kind::variable_lookbehind: return "look-behind requires a fixed-length pattern";
    case fault_kind::bad_conditional: return "bad conditional";
    case fault_kind::nesting_too_deep: return "groups nested too deeply";
    case fault_kind::key_too_large: return "key too large for the matching engine";
    case fault_kind::invalid_group_reference: return "invalid group reference";
    case fault_kind::open_group_reference: return "cannot refer to an open group";
    case fault_kind::missing_group_name: return "missing group name";
    case fault_kind::bad_group_name: return "bad character in group name";
    case fault_kind::unterminated_group_name: return "unterminated group name";
    case fault_kind::group_name_redefined: return "redefinition of group name";
    case fault_kind::unknown_group_name: return "unknown group name";
    case fault_kind::missing_less_than: return "missing <";
    case fault_kind::match_limit: return "matching stopped at the engine's limit";
    case fault_kind::text_too_large: return "text grew too large";
    case fault_kind::internal_error: return "internal error";
  }
  // Reached only by a value that matches none of the cases above, such as an integer cast to the
  // enum.
  return "unknown fault";
}

std::string substitution_fault::message() const {
  std::string text(describe(kind));
  // With kind unknown_group_name, fragment "x" and detail "y" the result is: unknown group name
  // "x" (y). An empty part is left out together with its quotes or parentheses.
  if (!fragment.empty()) {
    text += " \"";
    text += fragment;
    text += '"';
  }
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ')';
  }
  return text;
}

// The base class is initialised before the member, so the message is built from the parameter
// while it is still whole; only afterwards is it moved into fault_.
substitution_error::substitution_error(substitution_fault fault)
    : std::runtime_error(fault.message()), fault_(std::move(fault)) {}

}  // namespace sakubun
