// The syntax tree of a key, as the key parser builds it. Every node keeps its position
// (a code point index into the key) and the flags in force where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace sakubun::key_syntax {

/// Counts are at most this; as a maximum it means "no limit".
inline constexpr std::uint32_t unbounded = 0xFFFFFFFFu;

struct flags {
  bool ignore_case = false;
  bool multiline = false;
  bool dot_all = false;
  bool ascii = false;  ///< classes, \b and case folding limited to ASCII
};

enum class class_kind { digit, not_digit, word, not_word, space, not_space };

enum class anchor_kind {
  line_start,         ///< ^
  line_end,           ///< $
  text_start,         ///< \A
  text_end,           ///< \Z
  word_boundary,      ///< \b
  not_word_boundary,  ///< \B
};

struct node;
using node_ptr = std::unique_ptr<node>;

struct empty {};
struct literal {
  char32_t code_point;
};
struct any_character {};
struct character_class {
  class_kind kind;
};
struct character_set {
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  ///< inclusive, as written
  std::vector<class_kind> classes;
};
struct anchor {
  anchor_kind kind;
};
struct group {
  int number = 0;  ///< 0 for a group that does not capture
  node_ptr body;
};
struct alternation {
  std::vector<node_ptr> branches;
};
struct sequence {
  std::vector<node_ptr> items;
};
struct repeat {
  std::uint32_t min = 0;
  std::uint32_t max = unbounded;
  bool lazy = false;
  node_ptr body;
};
struct back_reference {
  int group;
};
struct look_around {
  bool behind = false;
  bool negated = false;
  node_ptr body;
};
struct conditional {
  int group;
  node_ptr yes;
  node_ptr no;  ///< null when the no-part is left out
};

struct node {
  std::size_t position = 0;
  key_syntax::flags flags;
  std::variant<empty, literal, any_character, character_class, character_set, anchor, group,
               alternation, sequence, repeat, back_reference, look_around, conditional>
      value;
};

}  // namespace sakubun::key_syntax
