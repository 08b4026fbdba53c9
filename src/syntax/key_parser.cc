// A recursive-descent parser for keys. Nesting is bounded by max_key_nesting, so the
// recursion depth is too. Checks that need the whole key (references to later groups,
// look-behind lengths) run after the parse, in that order.
#include "key_parser.h"

#include <optional>

#include "code_points.h"
#include "match_length.h"
#include "substitution_fault.h"
#include "translation.h"
#include "unicode_lookup.h"

namespace sakubun {
namespace {

using namespace key_syntax;

constexpr bool is_verbose_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f';
}
constexpr bool is_flag_letter(char32_t c) {
  return c == U'a' || c == U'i' || c == U'L' || c == U'm' || c == U's' || c == U'u' || c == U'x';
}
/// The class that "\" and `letter` stand for, in a set or outside.
std::optional<class_kind> class_of_letter(char32_t letter) {
  switch (letter) {
    case U'd':
      return class_kind::digit;
    case U'D':
      return class_kind::not_digit;
    case U'w':
      return class_kind::word;
    case U'W':
      return class_kind::not_word;
    case U's':
      return class_kind::space;
    case U'S':
      return class_kind::not_space;
    default:
      return std::nullopt;
  }
}
// Gives 0 to 15 for a hex digit of either case, so 'f' and 'F' are both 15, and -1 for anything
// else, which read_hex takes as the end of an incomplete escape.
int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

/// Flags that steer parsing as well as matching.
struct scope {
  key_syntax::flags flags;
  bool verbose = false;
};

/// One member of a set before ranges are formed: a character or a class.
struct set_member {
  // Decides which of the other two fields counts: kind when true, code_point when false. The
  // unused one holds a filler value.
  bool is_class = false;
  char32_t code_point = 0;
  class_kind kind = class_kind::digit;
};

// Reads one key from left to right with a single cursor, pos_, and throws at the first fault. The
// parse methods build the tree bottom-up and hand each node to the caller as an owning pointer,
// while the side lists keep plain pointers into that tree for the later checks. An object serves
// for one run, since run moves its results out.
class parser {
 public:
  // Decoding first makes pos_ and every position in the tree count code points, not UTF-8 bytes.
  explicit parser(std::string_view key) : src_(decode_utf8(key)) {}

  parsed_key run() {
    scope top;
    auto root = parse_alternation(top, 0, true);
    // The top-level parse takes every "|" itself and stops only at the end or at a ")", so
    // whatever is left here is a ")" that no group opened, as in "a)b".
    if (!at_end()) fail(fault_kind::unbalanced_parenthesis, pos_, pos_ + 1);
    // The first check that fails throws, so a key with both kinds of fault reports the
    // conditional.
    check_conditionals();
    check_lookbehinds();
    parsed_key result;
    result.root = std::move(root);
    result.group_count = group_count_;
    result.group_names = std::move(names_);
    // These plain pointers stay valid because moving the root moves only its owner, not the nodes.
    // They last as long as the tree in result.root does.
    result.group_bodies = std::move(group_bodies_);
    return result;
  }

 private:
  [[noreturn]] void fail(fault_kind kind, std::size_t from, std::size_t to,
                         std::string detail = {}) const {
    // Callers may pass an end past the last character, such as pos_ + 1 at the end of the key.
    // Clamping the end first and then the start to it keeps to - from from going below zero.
    to = std::min(to, src_.size());
    from = std::min(from, to);
    throw substitution_error(substitution_fault{fault_subject::key, kind, from,
                                                encode_utf8(src_.substr(from, to - from)),
                                                std::move(detail)});
  }

  [[nodiscard]] bool at_end() const { return pos_ >= src_.size(); }
  [[nodiscard]] bool peek_is(char32_t c) const { return !at_end() && src_[pos_] == c; }
  bool accept(char32_t c) {
    if (!peek_is(c)) return false;
    ++pos_;
    return true;
  }

  template <typename T>
  node_ptr make(std::size_t position, const key_syntax::flags& flags, T value) {
    auto n = std::make_unique<node>();
    n->position = position;
    n->flags = flags;
    n->value = std::move(value);
    return n;
  }

  // Runs only between the items of a sequence, so white space inside a token still counts. Under
  // (?x), "a *" repeats the "a", but "( ?:b)" opens a capturing group whose body starts with a
  // stray "?".
  void skip_verbose_space() {
    while (!at_end()) {
      if (is_verbose_space(src_[pos_])) {
        ++pos_;
      } else if (src_[pos_] == U'#') {
        // A comment runs to the end of the line; keys hold no line feed, so to the end.
        while (!at_end() && src_[pos_] != U'\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // Reads branches until something other than "|" follows. A lone branch is returned as it is, so
  // an alternation node has at least two branches. The scope is passed by reference, so global
  // flags set in the first branch also hold for the later ones.
  node_ptr parse_alternation(scope& sc, int depth, bool top_level) {
    std::size_t start = pos_;
    std::vector<node_ptr> branches;
    branches.push_back(parse_sequence(sc, depth, top_level));
    while (accept(U'|')) branches.push_back(parse_sequence(sc, depth, false));
    if (branches.size() == 1) return std::move(branches.front());
    return make(start, sc.flags, alternation{std::move(branches)});
  }

  // `may_set_global_flags`: this is the first branch of the whole key, so global flags
  // are allowed for as long as nothing else has been read.
  node_ptr parse_sequence(scope& sc, int depth, bool may_set_global_flags) {
    std::size_t start = pos_;
    std::vector<node_ptr> items;
    for (;;) {
      // Must come before the end test: under (?x) trailing blanks would otherwise be read as
      // literals.
      if (sc.verbose) skip_verbose_space();
      if (at_end() || src_[pos_] == U'|' || src_[pos_] == U')') break;
      std::size_t here = pos_;
      char32_t c = src_[pos_++];
      switch (c) {
        case U'(':
          // A null result is a comment or a global flag group and adds no item. Since items then
          // stays empty, "(?i)(?m)a" may set flags twice, while in "a(?i)" the "a" already forbids
          // it.
          if (auto n = parse_parenthesis(sc, depth, here, may_set_global_flags && items.empty()))
            items.push_back(std::move(n));
          break;
        case U'[':
          items.push_back(parse_set(sc, here));
          break;
        case U'.':
          items.push_back(make(here, sc.flags, any_character{}));
          break;
        case U'^':
          items.push_back(make(here, sc.flags, anchor{anchor_kind::line_start}));
          break;
        case U'$':
          items.push_back(make(here, sc.flags, anchor{anchor_kind::line_end}));
          break;
        case U'\\':
          items.push_back(parse_escape(sc, here));
          break;
        case U'*':
          apply_repeat(items, sc, here, 0, unbounded);
          break;
        case U'+':
          apply_repeat(items, sc, here, 1, unbounded);
          break;
        case U'?':
          apply_repeat(items, sc, here, 0, 1);
          break;
        case U'{': {
          auto count = parse_count(here);
          if (count) {
            apply_repeat(items, sc, here, count->first, count->second);
          } else {
            // parse_count has put the cursor back right after the brace, so "a{x}" goes on as the
            // literals "a", "{", "x" and "}".
            items.push_back(make(here, sc.flags, literal{c}));
          }
          break;
        }
        default:
          items.push_back(make(here, sc.flags, literal{c}));
      }
    }
    // A single item stands for itself, and no items become an explicit empty node. So "a|" is an
    // alternation of a literal and an empty node, and no branch is a null pointer.
    if (items.size() == 1) return std::move(items.front());
    if (items.empty()) return make(start, sc.flags, empty{});
    return make(start, sc.flags, sequence{std::move(items)});
  }

  // Reads "m}", "m,}", ",n}", "m,n}" after "{". Anything else is no count: the "{" is
  // then an ordinary character and reading goes on right after it.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_count(std::size_t brace) {
    std::size_t save = pos_;
    // Without this test "{}" would pass as a count with an empty lower bound, which reads as 0,
    // and repeat the item exactly zero times.
    if (peek_is(U'}')) return std::nullopt;
    std::size_t low_start = pos_;
    while (!at_end() && is_ascii_digit(src_[pos_])) ++pos_;
    std::size_t low_end = pos_;
    // Without a comma the upper bound is the lower one, so "{3}" gives 3 and 3. With one, an empty
    // side means 0 below and no limit above: "{,5}" gives 0 to 5 and "{2,}" gives 2 to unbounded.
    std::size_t high_start = low_start, high_end = low_end;
    bool comma = accept(U',');
    if (comma) {
      high_start = pos_;
      while (!at_end() && is_ascii_digit(src_[pos_])) ++pos_;
      high_end = pos_;
    }
    if (!accept(U'}')) {
      pos_ = save;
      return std::nullopt;
    }
    auto number = [&](std::size_t from, std::size_t to) {
      std::uint64_t value = 0;
      for (std::size_t i = from; i < to; ++i) {
        value = value * 10 + (src_[i] - U'0');
        // Tested after each digit, so value stays below 2^32 before the next multiplication and
        // cannot overflow 64 bits. Refusing 4294967295 itself keeps a written maximum from being
        // mistaken for "no limit".
        if (value >= unbounded) fail(fault_kind::repeat_count_too_large, brace, pos_);
      }
      return static_cast<std::uint32_t>(value);
    };
    std::uint32_t min = number(low_start, low_end);
    std::uint32_t max = min;
    if (comma) max = high_start == high_end ? unbounded : number(high_start, high_end);
    if (max < min) fail(fault_kind::min_greater_than_max, brace, pos_);
    return std::make_pair(min, max);
  }

  // Wraps the last item read in a repeat node, which takes over its place in the list. In "ab*"
  // only the "b" is repeated. An anchor or a bare repeat cannot be wrapped, so "^*" and "a**"
  // fail, but "(?:a*)*" passes because its last item is a group.
  void apply_repeat(std::vector<node_ptr>& items, const scope& sc, std::size_t here,
                    std::uint32_t min, std::uint32_t max) {
    if (items.empty() || std::holds_alternative<anchor>(items.back()->value))
      fail(fault_kind::nothing_to_repeat, here, pos_);
    if (std::holds_alternative<repeat>(items.back()->value))
      fail(fault_kind::multiple_repeat, here, pos_);
    // The lazy mark must follow at once; white space ignored under (?x) does not count.
    bool lazy = accept(U'?');
    // The old item is moved into the repeat first, which leaves its slot null until the next line
    // fills it. The new node's position is that of the operator, not of the repeated item.
    repeat r{min, max, lazy, std::move(items.back())};
    items.back() = make(here, sc.flags, std::move(r));
  }

  // ---- Escapes -------------------------------------------------------------------------

  std::uint32_t read_hex(std::size_t backslash, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
      int v = at_end() ? -1 : hex_value(src_[pos_]);
      if (v < 0) fail(fault_kind::incomplete_escape, backslash, pos_);
      value = value * 16 + static_cast<std::uint32_t>(v);
      ++pos_;
    }
    return value;
  }

  // Reads an escape that stands for one character: \x \u \U \N{} and the control letters.
  // Returns nothing when the letter after the backslash is something else.
  std::optional<char32_t> read_character_escape(char32_t letter, std::size_t backslash) {
    // A zero from control_escape means that the letter is no control letter.
    if (const char32_t control = control_escape(letter)) return control;
    switch (letter) {
      case U'x':
        return read_hex(backslash, 2);
      case U'u':
        return read_hex(backslash, 4);
      case U'U': {
        std::uint32_t value = read_hex(backslash, 8);
        if (value > 0x10FFFF) fail(fault_kind::code_point_out_of_range, backslash, pos_);
        return value;
      }
      case U'N': {
        if (!accept(U'{')) fail(fault_kind::incomplete_escape, backslash, pos_);
        std::size_t name_start = pos_;
        while (!at_end() && src_[pos_] != U'}') ++pos_;
        if (at_end()) fail(fault_kind::incomplete_escape, backslash, pos_);
        // The view points into src_, which does not change during the parse, so it is still valid
        // after the cursor steps over the "}".
        auto name = std::u32string_view(src_).substr(name_start, pos_ - name_start);
        ++pos_;
        auto found = lookup_character_name(name);
        if (!found) fail(fault_kind::unknown_character_name, backslash, pos_);
        return *found;
      }
      default:
        return std::nullopt;
    }
  }

  // Up to `more` further octal digits after the one already read; at most 377 octal.
  char32_t read_octal(std::size_t backslash, char32_t first, int more) {
    std::uint32_t value = first - U'0';
    for (int i = 0; i < more && !at_end() && is_octal_digit(src_[pos_]); ++i) {
      value = value * 8 + (src_[pos_++] - U'0');
    }
    // 377 octal is 255. Outside a set the first digit is 0, so the value is at most 77 octal, or
    // 63; only in a set can the limit be passed, as in "[\400]", which is 256.
    if (value > 0377) fail(fault_kind::octal_out_of_range, backslash, pos_);
    return value;
  }

  // The order of the tests settles what a letter means: classes, then anchors, then digits, then
  // character escapes. An ASCII letter left over is a fault, while any other character stands for
  // itself, which is how "\." or, under (?x), an escaped blank becomes a literal.
  node_ptr parse_escape(const scope& sc, std::size_t backslash) {
    if (at_end()) fail(fault_kind::trailing_backslash, backslash, pos_);
    char32_t c = src_[pos_++];
    if (auto kind = class_of_letter(c)) return make(backslash, sc.flags, character_class{*kind});
    auto anc = [&](anchor_kind k) { return make(backslash, sc.flags, anchor{k}); };
    switch (c) {
      case U'A':
        return anc(anchor_kind::text_start);
      case U'Z':
        return anc(anchor_kind::text_end);
      case U'b':
        return anc(anchor_kind::word_boundary);
      case U'B':
        return anc(anchor_kind::not_word_boundary);
      case U'0':
        return make(backslash, sc.flags, literal{read_octal(backslash, c, 2)});
      default:
        break;
    }
    if (c >= U'1' && c <= U'9') return parse_numbered_escape(sc, backslash, c);
    if (auto ch = read_character_escape(c, backslash)) {
      return make(backslash, sc.flags, literal{*ch});
    }
    if (is_ascii_letter(c)) fail(fault_kind::bad_escape, backslash, pos_);
    return make(backslash, sc.flags, literal{c});
  }

  // "\" and a digit 1-9: three octal digits make a character, else one or two digits
  // are a group number.
  node_ptr parse_numbered_escape(const scope& sc, std::size_t backslash, char32_t first) {
    std::uint32_t number = first - U'0';
    if (!at_end() && is_ascii_digit(src_[pos_])) {
      char32_t second = src_[pos_++];
      // "\123" is the character 64 + 16 + 3 = 83. In "\129" the 9 is not octal, so this is group
      // 12 followed by a literal "9", and "\18" is group 18.
      if (is_octal_digit(first) && is_octal_digit(second) && !at_end() &&
          is_octal_digit(src_[pos_])) {
        char32_t third = src_[pos_++];
        std::uint32_t value = (first - U'0') * 64 + (second - U'0') * 8 + (third - U'0');
        if (value > 0377) fail(fault_kind::octal_out_of_range, backslash, pos_);
        return make(backslash, sc.flags, literal{value});
      }
      number = number * 10 + (second - U'0');
    }
    check_reference(static_cast<int>(number), backslash);
    return make(backslash, sc.flags, back_reference{static_cast<int>(number)});
  }

  // Allows only groups that are already closed. "\1(a)" fails because group 1 has not been opened
  // yet, and "(a\1)" because it is still open. The first test also keeps the index of the second
  // within group_bodies_. As a result, following references from body to body always leads to
  // earlier closed groups and comes to an end, which width_of relies on.
  void check_reference(int number, std::size_t at) {
    if (number > group_count_) fail(fault_kind::invalid_group_reference, at, pos_);
    if (group_bodies_[number] == nullptr) fail(fault_kind::open_group_reference, at, pos_);
  }

  // ---- Sets ----------------------------------------------------------------------------

  set_member parse_set_escape(std::size_t backslash) {
    if (at_end()) fail(fault_kind::trailing_backslash, backslash, pos_);
    char32_t c = src_[pos_++];
    if (auto kind = class_of_letter(c)) return set_member{true, 0, *kind};
    auto chr = [](char32_t cp) { return set_member{false, cp, class_kind::digit}; };
    // Taken before the character escapes, because outside a set the same letter is the word
    // boundary.
    if (c == U'b') return chr(U'\b');  // backspace, in a set
    // In a set there are no group references, so a leading 1 to 7 starts an octal escape of up to
    // three digits, as 0 does.
    if (is_octal_digit(c)) return chr(read_octal(backslash, c, 2));
    if (is_ascii_digit(c)) fail(fault_kind::bad_escape, backslash, pos_);
    if (auto ch = read_character_escape(c, backslash)) return chr(*ch);
    if (is_ascii_letter(c)) fail(fault_kind::bad_escape, backslash, pos_);
    return chr(c);
  }

  // Reads without testing for the end, so the caller must have made sure that a character is
  // there.
  set_member parse_set_member(std::size_t at) {
    char32_t c = src_[pos_++];
    if (c == U'\\') return parse_set_escape(at);
    return set_member{false, c, class_kind::digit};
  }

  // Takes members one at a time and joins two into a range when a "-" stands between them. White
  // space is not skipped here, so under (?x) a blank in a set is still a member.
  node_ptr parse_set(const scope& sc, std::size_t bracket) {
    character_set set;
    set.negated = accept(U'^');
    bool first = true;
    auto add = [&](const set_member& m) {
      if (m.is_class) {
        set.classes.push_back(m.kind);
      } else {
        set.ranges.emplace_back(m.code_point, m.code_point);
      }
    };
    for (;;) {
      if (at_end()) fail(fault_kind::unterminated_set, bracket, pos_);
      std::size_t member_start = pos_;
      // A "]" in first place is a member, so "[]a]" holds "]" and "a", and so does the negated
      // "[^]a]", because the "^" was read before.
      if (src_[pos_] == U']' && !first) {
        ++pos_;
        break;
      }
      first = false;
      set_member low = parse_set_member(member_start);
      if (!accept(U'-')) {
        add(low);
        continue;
      }
      if (at_end()) fail(fault_kind::unterminated_set, bracket, pos_);
      if (accept(U']')) {  // a "-" last is a member
        add(low);
        add(set_member{false, U'-', class_kind::digit});
        break;
      }
      set_member high = parse_set_member(pos_);
      // A class cannot bound a range, so "[\d-z]" fails, as does the reversed "[z-a]". Equal ends
      // such as "[a-a]" are allowed.
      if (low.is_class || high.is_class || high.code_point < low.code_point)
        fail(fault_kind::bad_character_range, member_start, pos_);
      set.ranges.emplace_back(low.code_point, high.code_point);
    }
    return make(bracket, sc.flags, std::move(set));
  }

  // ---- Parenthesised constructs --------------------------------------------------------

  // Reads a name up to `terminator` and consumes the terminator.
  std::u32string read_name(char32_t terminator, std::size_t construct) {
    std::size_t start = pos_;
    while (!at_end() && src_[pos_] != terminator) ++pos_;
    if (at_end()) fail(fault_kind::unterminated_group_name, construct, pos_);
    if (pos_ == start) fail(fault_kind::missing_group_name, construct, pos_ + 1);
    std::u32string name = src_.substr(start, pos_ - start);
    ++pos_;
    return name;
  }

  void expect_close(std::size_t open) {
    // The body has been read up to a ")" or the end of the key, so a missing one is reported at
    // the "(" that lacks it.
    if (!accept(U')')) fail(fault_kind::missing_parenthesis, open, open + 1);
  }

  // Takes the scope by value, so whatever the body does to it ends with the group. The number 0
  // makes a group that does not capture.
  node_ptr parse_body_group(scope sc, int depth, std::size_t open, int number) {
    auto body = parse_alternation(sc, depth + 1, false);
    expect_close(open);
    return make(open, sc.flags, group{number, std::move(body)});
  }

  // Called before the body is read, so groups are numbered by their opening parenthesis: in
  // "((a)b)" the outer one is 1. Pushing a null slot at once keeps each number equal to its index
  // and marks the group as open.
  int open_group() {
    ++group_count_;
    group_bodies_.push_back(nullptr);
    return group_count_;
  }

  node_ptr parse_capture(const scope& sc, int depth, std::size_t open) {
    int number = open_group();
    auto n = parse_body_group(sc, depth, open, number);
    // Filling the slot only now is what closes the group to check_reference. The body is on the
    // heap, so its address holds when n is moved into its parent.
    group_bodies_[number] = std::get<group>(n->value).body.get();
    return n;
  }

  // Returns null for constructs that leave nothing in the tree (comments, global flags).
  node_ptr parse_parenthesis(scope& sc, int depth, std::size_t open, bool may_set_global_flags) {
    // The whole key is depth 0, so 200 groups may stand inside one another and the 201st fails.
    // The test comes before the kind is known, so comments and flag groups count as well.
    if (depth + 1 > max_key_nesting) fail(fault_kind::nesting_too_deep, open, open + 1);
    if (!accept(U'?')) return parse_capture(sc, depth, open);
    if (at_end()) fail(fault_kind::missing_parenthesis, open, pos_);
    char32_t c = src_[pos_++];
    switch (c) {
      case U':':
        return parse_body_group(sc, depth, open, 0);
      case U'P':
        return parse_p_group(sc, depth, open);
      case U'=':
      case U'!':
        return parse_look_around(sc, depth, open, false, c == U'!');
      case U'<':
        if (accept(U'=')) return parse_look_around(sc, depth, open, true, false);
        if (accept(U'!')) return parse_look_around(sc, depth, open, true, true);
        fail(fault_kind::unknown_extension, open, pos_ + 1);
      case U'#':
        skip_comment(open);
        return nullptr;
      case U'(':
        return parse_conditional(sc, depth, open);
      default:
        break;
    }
    if (is_flag_letter(c) || c == U'-')
      return parse_flags(sc, depth, open, c, may_set_global_flags);
    fail(fault_kind::unknown_extension, open, pos_);
  }

  node_ptr parse_p_group(const scope& sc, int depth, std::size_t open) {
    if (accept(U'<')) {
      std::size_t name_start = pos_;
      std::u32string name = read_name(U'>', open);
      if (!is_identifier(name)) fail(fault_kind::bad_group_name, name_start, pos_ - 1);
      std::string utf8 = encode_utf8(name);
      if (names_.count(utf8)) fail(fault_kind::group_name_redefined, name_start, pos_ - 1);
      int number = open_group();
      // Recorded before the body is parsed, so "(?P<n>(?P=n))" is reported as a reference to an
      // open group and not as an unknown name.
      names_.emplace(std::move(utf8), number);
      auto n = parse_body_group(sc, depth, open, number);
      group_bodies_[number] = std::get<group>(n->value).body.get();
      return n;
    }
    if (accept(U'=')) {
      std::size_t name_start = pos_;
      std::u32string name = read_name(U')', open);
      if (!is_identifier(name)) fail(fault_kind::bad_group_name, name_start, pos_ - 1);
      auto found = names_.find(encode_utf8(name));
      if (found == names_.end()) fail(fault_kind::unknown_group_name, name_start, pos_ - 1);
      if (group_bodies_[found->second] == nullptr)
        fail(fault_kind::open_group_reference, open, pos_);
      return make(open, sc.flags, back_reference{found->second});
    }
    fail(fault_kind::unknown_extension, open, pos_ + 1);
  }

  node_ptr parse_look_around(const scope& sc, int depth, std::size_t open, bool behind,
                             bool negated) {
    scope inner = sc;
    auto body = parse_alternation(inner, depth + 1, false);
    expect_close(open);
    auto n = make(open, sc.flags, look_around{behind, negated, std::move(body)});
    // Only listed here, because width_of is run on the body after the whole parse. An inner
    // look-behind is listed before the one around it and so is checked first.
    if (behind) lookbehinds_.push_back(n.get());
    return n;
  }

  // A backslash pairs with the character after it, so "\)" does not end the comment.
  void skip_comment(std::size_t open) {
    for (;;) {
      if (at_end()) fail(fault_kind::unterminated_comment, open, pos_);
      char32_t c = src_[pos_++];
      if (c == U')') return;
      if (c == U'\\') {
        if (at_end()) fail(fault_kind::trailing_backslash, pos_ - 1, pos_);
        ++pos_;
      }
    }
  }

  node_ptr parse_conditional(const scope& sc, int depth, std::size_t open) {
    std::size_t name_start = pos_;
    std::u32string name = read_name(U')', open);
    std::size_t name_end = pos_ - 1;
    int number = 0;
    // An index and not a pointer, because conditionals nested in the two parts may add entries and
    // make the vector move its storage.
    std::size_t pending_name = pending_.size();  // where a forward name is recorded
    if (is_identifier(name)) {
      auto found = names_.find(encode_utf8(name));
      if (found != names_.end()) {
        number = found->second;
      } else {
        pending_.push_back({0, encode_utf8(name), name_start, name_end});
      }
    } else {
      std::uint64_t value = 0;
      for (char32_t c : name) {
        if (c < U'0' || c > U'9') fail(fault_kind::bad_group_name, name_start, name_end);
        // Any number past the most groups a key can have is as wrong as that one.
        value = std::min<std::uint64_t>(value * 10 + (c - U'0'), 1'000'000'000);
      }
      if (value == 0) fail(fault_kind::bad_conditional, name_start, name_end);
      number = static_cast<int>(value);
      pending_.push_back({number, {}, name_start, name_end});
    }
    scope inner = sc;
    // Uses parse_sequence and not parse_alternation, so that the first "|" is left to part yes
    // from no. A second one is a fault; more choices need a group of their own, as in
    // "(?(1)(?:a|b)|c)".
    auto yes = parse_sequence(inner, depth + 1, false);
    node_ptr no;
    if (accept(U'|')) {
      no = parse_sequence(inner, depth + 1, false);
      if (peek_is(U'|')) fail(fault_kind::bad_conditional, pos_, pos_ + 1);
    }
    expect_close(open);
    auto n = make(open, sc.flags, conditional{number, std::move(yes), std::move(no)});
    // The number is still 0 only for a name not yet seen, as known groups start at 1 and a written
    // 0 has failed. The entry gets the node whose group check_conditionals will fill in.
    if (number == 0) pending_[pending_name].target = n.get();
    return n;
  }

  // On entry c is the character after "(?" and the cursor is past it. Letters to turn on are
  // gathered up to ")", "-" or ":", and letters to turn off from "-" to ":". A ")" sets flags for
  // the whole key; a ":" opens a group that alone gets them.
  node_ptr parse_flags(scope& sc, int depth, std::size_t open, char32_t c,
                       bool may_set_global_flags) {
    std::string on, off;
    auto bad = [&](std::size_t at, std::string_view why) {
      fail(fault_kind::bad_flag, at, at + 1, std::string(why));
    };
    if (c != U'-') {
      for (;;) {
        if (c == U'L') bad(pos_ - 1, tr("the locale flag L is not supported"));
        on.push_back(static_cast<char>(c));
        if (on.find('a') != std::string::npos && on.find('u') != std::string::npos)
          bad(pos_ - 1, tr("flags 'a' and 'u' are incompatible"));
        if (at_end()) bad(pos_, tr("missing -, : or )"));
        c = src_[pos_++];
        if (c == U')' || c == U'-' || c == U':') break;
        if (!is_flag_letter(c))
          bad(pos_ - 1, is_ascii_letter(c) ? tr("unknown flag") : tr("missing -, : or )"));
      }
    }
    if (c == U')') {
      if (!may_set_global_flags) fail(fault_kind::global_flags_not_at_start, open, pos_);
      for (char f : on) {
        // The test in the loop above sees one group only. global_type_ carries the choice from one
        // global group to the next, so "(?a)(?u)" fails too.
        if ((f == 'a' && global_type_ == 'u') || (f == 'u' && global_type_ == 'a'))
          fail(fault_kind::bad_flag, open, pos_,
               std::string(tr("flags 'a' and 'u' are incompatible")));
        if (f == 'a' || f == 'u') global_type_ = f;
      }
      // Writes to the caller's own scope, so the flags hold for the rest of the key.
      apply_flags(sc, on, {});
      return nullptr;
    }
    if (c == U'-') {
      if (at_end()) bad(pos_, tr("missing flag"));
      c = src_[pos_++];
      if (!is_flag_letter(c))
        bad(pos_ - 1, is_ascii_letter(c) ? tr("unknown flag") : tr("missing flag"));
      for (;;) {
        if (c == U'a' || c == U'u' || c == U'L')
          bad(pos_ - 1, tr("flags 'a', 'u' and 'L' cannot be turned off"));
        off.push_back(static_cast<char>(c));
        if (at_end()) bad(pos_, tr("missing :"));
        c = src_[pos_++];
        if (c == U':') break;
        if (!is_flag_letter(c))
          bad(pos_ - 1, is_ascii_letter(c) ? tr("unknown flag") : tr("missing :"));
      }
    }
    for (char f : on) {
      if (off.find(f) != std::string::npos)
        fail(fault_kind::bad_flag, open, pos_, std::string(tr("flag turned on and off")));
    }
    // Works on a copy, so in "(?i:a)b" the group and its "a" ignore case and the "b" does not.
    scope inner = sc;
    apply_flags(inner, on, off);
    return parse_body_group(inner, depth, open, 0);
  }

  static void apply_flags(scope& sc, const std::string& on, const std::string& off) {
    auto set = [&](char f, bool value) {
      switch (f) {
        case 'i':
          sc.flags.ignore_case = value;
          break;
        case 'm':
          sc.flags.multiline = value;
          break;
        case 's':
          sc.flags.dot_all = value;
          break;
        case 'x':
          sc.verbose = value;
          break;
        // The value is ignored for "a" and "u" because parse_flags refuses to turn them off. They
        // set one field to opposite values, so "(?u:...)" lifts an outer "a" within its group.
        case 'a':
          sc.flags.ascii = true;
          break;
        case 'u':
          sc.flags.ascii = false;
          break;
        default:
          break;
      }
    };
    for (char f : on) set(f, true);
    for (char f : off) set(f, false);
  }

  // ---- Checks that need the whole key ---------------------------------------------------

  void check_conditionals() {
    for (auto& p : pending_) {
      // read_name refuses empty names, so an empty one here marks a numbered condition.
      if (p.name.empty()) {
        if (p.number > group_count_) fail(fault_kind::invalid_group_reference, p.from, p.to);
        continue;
      }
      auto found = names_.find(p.name);
      if (found == names_.end()) fail(fault_kind::unknown_group_name, p.from, p.to);
      std::get<conditional>(p.target->value).group = found->second;
    }
  }

  void check_lookbehinds() const {
    for (const node* n : lookbehinds_) {
      // References in the body are settled by now, as each one passed its check while being read.
      // The four characters reported are the opening "(?<=" or "(?<!".
      if (!width_of(*std::get<look_around>(n->value).body, group_bodies_).fixed())
        fail(fault_kind::variable_lookbehind, n->position, n->position + 4);
    }
  }

  struct pending_conditional {
    int number;        ///< 0 when named
    std::string name;  ///< empty when numbered
    std::size_t from, to;
    // Set once the conditional's node exists, and used only for entries with a name. It points
    // into the tree and does not own the node.
    node* target = nullptr;
  };

  std::u32string src_;
  std::size_t pos_ = 0;
  int group_count_ = 0;
  // Starts with one null entry for number 0, so that group 1 lands at index 1.
  std::vector<const node*> group_bodies_{nullptr};  ///< by group number; null while open
  std::map<std::string, int, std::less<>> names_;
  std::vector<pending_conditional> pending_;
  std::vector<const node*> lookbehinds_;
  char global_type_ = 0;  ///< 'a' or 'u' once a global flag chose one
};

}  // namespace

parsed_key parse_key(std::string_view key) { return parser(key).run(); }

}  // namespace sakubun
