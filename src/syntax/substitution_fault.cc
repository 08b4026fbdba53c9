/*
 * Puts a fault into words for whoever writes the files. One switch names each kind of fault and a
 * second one says what to do about it, both as literals marked for translation but not yet
 * translated. message() looks both up in the translations and joins them with the fragment and
 * detail, where there are any. The exception's constructor runs message() once, so the finished
 * sentence becomes its what() text while the structured fault stays available beside it.
 */
#include "substitution_fault.h"

#include "message_format.h"
#include "translation.h"

namespace sakubun {

// The result is the untranslated text, so code that shows it must pass it through tr(), as
// message() does. The switch has no default label, which lets a compiler warn about an enumerator
// without a case; a new kind needs a case here and another in fix_for().
std::string_view describe(fault_kind kind) {
  switch (kind) {
    case fault_kind::bad_escape:
      return tr_noop("bad escape");
    case fault_kind::incomplete_escape:
      return tr_noop("incomplete escape");
    case fault_kind::octal_out_of_range:
      // The upper bound is 255 in decimal: \377 is still accepted, while \400 would be 256.
      return tr_noop("octal escape value outside of range 0-0o377");
    case fault_kind::code_point_out_of_range:
      return tr_noop("code point beyond U+10FFFF");
    case fault_kind::unknown_character_name:
      return tr_noop("undefined character name");
    case fault_kind::trailing_backslash:
      return tr_noop("backslash at the end");
    case fault_kind::missing_parenthesis:
      return tr_noop("missing ), unterminated group");
    case fault_kind::unbalanced_parenthesis:
      return tr_noop("unbalanced parenthesis");
    case fault_kind::unterminated_set:
      return tr_noop("unterminated character set");
    case fault_kind::bad_character_range:
      return tr_noop("bad character range");
    case fault_kind::nothing_to_repeat:
      return tr_noop("nothing to repeat");
    case fault_kind::multiple_repeat:
      return tr_noop("multiple repeat");
    case fault_kind::repeat_count_too_large:
      return tr_noop("repetition number too large");
    case fault_kind::min_greater_than_max:
      return tr_noop("min repeat greater than max repeat");
    case fault_kind::unknown_extension:
      return tr_noop("unknown extension");
    case fault_kind::unterminated_comment:
      return tr_noop("missing ), unterminated comment");
    case fault_kind::bad_flag:
      return tr_noop("bad inline flags");
    case fault_kind::global_flags_not_at_start:
      return tr_noop("global flags not at the start of the key");
    case fault_kind::variable_lookbehind:
      return tr_noop("look-behind requires a fixed-length pattern");
    case fault_kind::bad_conditional:
      return tr_noop("bad conditional");
    case fault_kind::nesting_too_deep:
      return tr_noop("groups nested too deeply");
    case fault_kind::key_too_large:
      return tr_noop("key too large for the matching engine");
    case fault_kind::invalid_group_reference:
      return tr_noop("invalid group reference");
    case fault_kind::open_group_reference:
      return tr_noop("cannot refer to an open group");
    case fault_kind::missing_group_name:
      return tr_noop("missing group name");
    case fault_kind::bad_group_name:
      return tr_noop("bad character in group name");
    case fault_kind::unterminated_group_name:
      return tr_noop("unterminated group name");
    case fault_kind::group_name_redefined:
      return tr_noop("redefinition of group name");
    case fault_kind::unknown_group_name:
      return tr_noop("unknown group name");
    case fault_kind::missing_less_than:
      return tr_noop("missing <");
    case fault_kind::match_limit:
      return tr_noop("matching stopped at the engine's limit");
    case fault_kind::text_too_large:
      return tr_noop("text grew too large");
    case fault_kind::internal_error:
      // This text already says what to do, so fix_for() has nothing to add for the kind.
      return tr_noop(
          "internal error: a fault of sakubun, not of the files; please report it to sakubun's "
          "developers with the three files");
  }
  // Every enumerator returns above, so only a value outside the enumeration, such as one cast from
  // an integer, gets here.
  return tr_noop("unknown fault");
}

// What to do about a fault, in the writer's words; empty where there is nothing the writer
// can do.
[[nodiscard]] static std::string_view fix_for(fault_kind kind) {
  // Like describe(), this returns untranslated text and has no default label. An empty result
  // makes message() leave the advice out.
  switch (kind) {
    case fault_kind::bad_escape:
      // Backslashes are doubled once more for C++: the four here reach the reader as two, which is
      // what has to be typed for one literal backslash.
      return tr_noop(
          "write \\\\ for a backslash itself, or use one of the escapes the guide lists");
    case fault_kind::incomplete_escape:
      return tr_noop("write \\x with 2 hexadecimal digits, \\u with 4, \\U with 8, or \\N{name}");
    case fault_kind::octal_out_of_range:
      return tr_noop("keep an octal escape between \\0 and \\377");
    case fault_kind::code_point_out_of_range:
      return tr_noop("keep the value of \\U at 0010FFFF or below");
    case fault_kind::unknown_character_name:
      return tr_noop(
          "write the character\'s Unicode name as it is listed, such as \\N{HIRAGANA LETTER A}, or "
          "the character itself");
    case fault_kind::trailing_backslash:
      return tr_noop("remove the last backslash, or write \\\\ for a backslash itself");
    case fault_kind::missing_parenthesis:
      return tr_noop("add the \")\" that closes the group, or write \\( for a parenthesis itself");
    case fault_kind::unbalanced_parenthesis:
      return tr_noop("add the \"(\" that opens it, or write \\) for a parenthesis itself");
    case fault_kind::unterminated_set:
      return tr_noop("add the \"]\" that closes the set, or write \\[ for a bracket itself");
    case fault_kind::bad_character_range:
      return tr_noop("write a range low to high, such as [a-z], or \\- for a hyphen itself");
    case fault_kind::nothing_to_repeat:
      return tr_noop(
          "put what is to be repeated before the sign, or write \\* \\+ \\? \\{ for the sign "
          "itself");
    case fault_kind::multiple_repeat:
      return tr_noop("keep one repetition sign, or write \\* \\+ \\? \\{ for the sign itself");
    case fault_kind::repeat_count_too_large:
      return tr_noop("use a smaller count");
    case fault_kind::min_greater_than_max:
      // The braces here are plain text for the reader. Advice must therefore go to
      // format_message() as an argument, never as the pattern, where braces mark the places to
      // fill.
      return tr_noop("write {m,n} with m no greater than n");
    case fault_kind::unknown_extension:
      return tr_noop(
          "after \"(?\" write one of the forms the guide lists, such as (?: or (?=, or write \\( "
          "for a parenthesis itself");
    case fault_kind::unterminated_comment:
      return tr_noop("add the \")\" that closes the comment");
    case fault_kind::bad_flag:
      return tr_noop("use only the flags a, i, m, s, u and x, each on or off, not both");
    case fault_kind::global_flags_not_at_start:
      return tr_noop(
          "move the flags, such as (?i), to the start of the key, or write (?i:...) for a part");
    case fault_kind::variable_lookbehind:
      // Either character of [春夏] is one long, so the length is fixed; 春|夏の has alternatives of one
      // and two characters.
      return tr_noop(
          "make what a look-behind holds of one length, such as (?<=[春夏]) in place of "
          "(?<=春|夏の)");
    case fault_kind::bad_conditional:
      // For example, (?(1)a|b|c) has three alternatives, one more than a condition can choose
      // between.
      return tr_noop(
          "write (?(group)yes|no) with a group that the key has, and two alternatives at most");
    case fault_kind::nesting_too_deep:
      return tr_noop("nest fewer groups inside one another");
    case fault_kind::key_too_large:
      return tr_noop("split the key into shorter keys");
    case fault_kind::invalid_group_reference:
      // Counting opening parentheses, (a(b))(c) has a(b) as group 1, b as group 2 and c as group
      // 3.
      return tr_noop("refer only to groups that the key has, numbered by their \"(\" from 1");
    case fault_kind::open_group_reference:
      // In (a\1) the reference stands inside group 1, whose text is not settled until its closing
      // parenthesis.
      return tr_noop("refer to a group only after its \")\"");
    case fault_kind::missing_group_name:
      return tr_noop("write the name between < and >");
    case fault_kind::bad_group_name:
      return tr_noop("use letters, digits and _ in a group name, not starting with a digit");
    case fault_kind::unterminated_group_name:
      return tr_noop("add the \">\" that closes the name");
    case fault_kind::group_name_redefined:
      return tr_noop("give each group a name of its own");
    case fault_kind::unknown_group_name:
      return tr_noop("use a name that the key gives with (?P<name>...)");
    case fault_kind::missing_less_than:
      return tr_noop("write \\g<name> or \\g<number>, or \\\\ for a backslash itself");
    case fault_kind::match_limit:
      // Nested repetitions can divide one run in many ways: (a+)+ can split four letters a in 8
      // ways, and each further letter doubles that, which a backtracking engine may have to try
      // before it gives up.
      return tr_noop("make the key simpler: fewer repetitions inside repetitions, such as (a+)+");
    case fault_kind::text_too_large:
      // A replacement such as x〈A〉 for the key 〈A〉 leaves the key in the text again, one character
      // longer each time.
      return tr_noop(
          "make the words or phrases shorter, or keep a replacement from bringing back its own "
          "key");
    case fault_kind::internal_error:
      return {};
  }
  // As in describe(), only a value outside the enumeration gets here; its message is then the bare
  // "unknown fault".
  return {};
}

std::string substitution_fault::message() const {
  std::string text(tr(describe(kind)));
  if (!fragment.empty()) {
    // TRANSLATORS: {0} is a fault such as "bad escape", {1} the piece of the key or
    // replacement where it is, as written.
    // xgettext:python-brace-format
    text = format_message(tr("{0} \"{1}\""), {text, fragment});
  }
  // The detail goes in as it is, without translation, like the fragment above.
  if (!detail.empty()) {
    // TRANSLATORS: {0} is a fault, {1} more words about it.
    // xgettext:python-brace-format
    text = format_message(tr("{0} ({1})"), {text, detail});
  }
  // Emptiness is tested before tr() is called, because a gettext catalogue keeps its own header
  // under the empty string.
  if (const std::string_view fix = fix_for(kind); !fix.empty()) {
    // TRANSLATORS: {0} is a fault with its place, {1} what to do about it.
    // xgettext:python-brace-format
    text = format_message(tr("{0}; {1}"), {text, tr(fix)});
  }
  return text;
}

// The base class is initialised before the member, so message() reads the fault while its strings
// are still whole and only then is it moved. The text is translated at this moment; what() later
// returns that same wording.
substitution_error::substitution_error(substitution_fault fault)
    : std::runtime_error(fault.message()), fault_(std::move(fault)) {}

}  // namespace sakubun
