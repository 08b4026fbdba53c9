/*
 * Walks a parsed key's tree and writes the PCRE2 pattern for it as text. Each node kind has its
 * own emit_value overload, picked by std::visit, which appends to one output string and recurses
 * into child nodes. Classes and sets pass through class_parts, which holds code point ranges and
 * property escapes apart until append_class joins them inside one pair of brackets. Repetition
 * takes the most care: the body is translated by a fresh translator into a string of its own, then
 * quantified, or copied when a count exceeds what PCRE2 accepts. Counts that cannot be written
 * this way end in a thrown substitution_error.
 */
#include "pattern_translation.h"

#include <cstdio>

#include "case_folding.h"
#include "character_ranges.h"
#include "match_length.h"
#include "substitution_fault.h"
#include "translation.h"

namespace sakubun {
namespace {

using namespace key_syntax;

/// A class or set in PCRE2 terms: explicit ranges plus Unicode property items.
struct class_parts {
  character_ranges ranges;
  std::string properties;  ///< e.g. "\p{Nd}", to go inside [...]
};

/// White space by Unicode's rules: the ASCII controls \t-\r, the separators U+001C-U+001F,
/// and every space or line/paragraph separator, but not U+180E or U+200B.
character_ranges unicode_space() {
  character_ranges r;
  for (auto [low, high] : {std::pair<char32_t, char32_t>{0x09, 0x0D},
                           {0x1C, 0x20},
                           {0x85, 0x85},
                           {0xA0, 0xA0},
                           {0x1680, 0x1680},
                           {0x2000, 0x200A},
                           {0x2028, 0x2029},
                           {0x202F, 0x202F},
                           {0x205F, 0x205F},
                           {0x3000, 0x3000}}) {
    r.add(low, high);
  }
  return r;
}

// Gives the positive set for a negated kind too: not_digit yields 0-9 here, and parts_of takes the
// complement afterwards.
character_ranges ascii_class(class_kind kind) {
  character_ranges r;
  switch (kind) {
    case class_kind::digit:
    case class_kind::not_digit:
      r.add(U'0', U'9');
      break;
    case class_kind::word:
    case class_kind::not_word:
      r.add(U'0', U'9');
      r.add(U'A', U'Z');
      r.add(U'_', U'_');
      r.add(U'a', U'z');
      break;
    case class_kind::space:
    case class_kind::not_space:
      // Narrower than unicode_space, which also holds U+001C-U+001F.
      r.add(0x09, 0x0D);
      r.add(U' ', U' ');
      break;
  }
  return r;
}

bool is_negative(class_kind kind) {
  return kind == class_kind::not_digit || kind == class_kind::not_word ||
         kind == class_kind::not_space;
}

// Fills either ranges or properties, not both. A negated property is already spelled with \P,
// while negated ranges still have to be complemented below.
class_parts parts_of(class_kind kind, bool ascii) {
  class_parts parts;
  if (ascii) {
    parts.ranges = ascii_class(kind);
  } else if (kind == class_kind::space || kind == class_kind::not_space) {
    parts.ranges = unicode_space();
  } else if (kind == class_kind::digit) {
    parts.properties = "\\p{Nd}";
  } else if (kind == class_kind::not_digit) {
    parts.properties = "\\P{Nd}";
  } else if (kind == class_kind::word) {
    parts.properties = "\\p{Xwd}";  // letters, numbers and "_"
  } else {
    parts.properties = "\\P{Xwd}";
  }
  // The emptiness test keeps \P{Nd} and \P{Xwd} intact: their ranges are empty, and the complement
  // of nothing would add all characters to the class.
  if (is_negative(kind) && !parts.ranges.empty()) parts.ranges = parts.ranges.complement();
  return parts;
}

void append_code_point(std::string& out, char32_t c) {
  char buffer[16];
  // The largest code point, \x{10ffff}, takes 10 characters and a terminator, so 16 bytes are
  // enough.
  std::snprintf(buffer, sizeof buffer, "\\x{%x}", static_cast<unsigned>(c));
  out += buffer;
}

constexpr bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

/// A class of width one that matches nothing: for surrogates, which valid text never holds.
constexpr std::string_view never_matches = "[^\\x{0}-\\x{10ffff}]";

// Writes one bracketed class, the union of ranges and properties. Negation applies to that whole
// union, so it has to be decided here and not per member.
void append_class(std::string& out, const class_parts& parts, bool negated) {
  std::string items;
  for (auto [low, high] : parts.ranges.ranges()) {
    // Surrogates cannot occur in valid UTF-8, and PCRE2 rejects them in a UTF pattern.
    if (low < 0xD800 && high > 0xDFFF) {
      // A range that spans the surrogates is cut in two: 0-10ffff becomes
      // \x{0}-\x{d7ff}\x{e000}-\x{10ffff}. When high is exactly E000, the \x{e000} already written
      // is the whole second half.
      append_code_point(items, low);
      items += "-\\x{d7ff}\\x{e000}";
      if (high > 0xE000) {
        items += '-';
        append_code_point(items, high);
      }
      continue;
    }
    // Clips a range that starts or ends among the surrogates. One lying wholly inside, such as
    // D800-DFFF, turns into E000-D7FF, which the low > high test drops.
    if (is_surrogate(low)) low = 0xE000;
    if (is_surrogate(high)) high = 0xD7FF;
    if (low > high) continue;
    append_code_point(items, low);
    if (high != low) {
      items += '-';
      append_code_point(items, high);
    }
  }
  items += parts.properties;
  // Reached when nothing was given or only surrogates were. An empty pair of brackets cannot be
  // written, because PCRE2 by default reads a ] right after [ as a member.
  if (items.empty()) {
    out += negated ? "[\\x{0}-\\x{10ffff}]" : never_matches;
    return;
  }
  out += negated ? "[^" : "[";
  out += items;
  out += ']';
}

class translator {
 public:
  explicit translator(const std::vector<const node*>& group_bodies) : group_bodies_(group_bodies) {}

  std::string run(const node& root) {
    emit(root);
    // Moves the result out, so a translator is good for one run; emit_value for repeat makes a new
    // one for its body.
    return std::move(out_);
  }

 private:
  void emit(const node& n) {
    std::visit([&](const auto& v) { emit_value(n, v); }, n.value);
  }

  void emit_value(const node&, const empty&) {}

  void emit_value(const node& n, const literal& v) {
    if (is_surrogate(v.code_point)) {
      out_ += never_matches;
      return;
    }
    if (!n.flags.ignore_case) {
      append_code_point(out_, v.code_point);
      return;
    }
    auto variants = case_variants(v.code_point, n.flags.ascii);
    if (variants.size() == 1) {
      append_code_point(out_, v.code_point);
      return;
    }
    // Brackets keep the literal one character wide and a single atom, so a quantifier can follow
    // directly.
    out_ += '[';
    for (char32_t c : variants) append_code_point(out_, c);
    out_ += ']';
  }

  void emit_value(const node& n, const any_character&) {
    out_ += n.flags.dot_all ? "[\\x{0}-\\x{10ffff}]" : "[^\\x{a}]";
  }

  void emit_value(const node& n, const character_class& v) {
    append_class(out_, parts_of(v.kind, n.flags.ascii), false);
  }

  void emit_value(const node& n, const character_set& v) {
    class_parts parts;
    for (auto [low, high] : v.ranges) parts.ranges.add(low, high);
    // Only the ranges written in the set are closed over case. This comes before the classes are
    // added, so their ranges join as they are.
    if (n.flags.ignore_case) parts.ranges = close_over_case(parts.ranges, n.flags.ascii);
    for (class_kind kind : v.classes) {
      class_parts member = parts_of(kind, n.flags.ascii);
      parts.ranges.add(member.ranges);
      parts.properties += member.properties;
    }
    append_class(out_, parts, v.negated);
  }

  std::string word_class(const node& n) {
    std::string out;
    append_class(out, parts_of(class_kind::word, n.flags.ascii), false);
    return out;
  }

  void emit_value(const node& n, const anchor& v) {
    switch (v.kind) {
      case anchor_kind::line_start:
        // The double negative reads "no character other than a line feed stands before", which
        // holds at the start of the text and right after a line feed.
        out_ += n.flags.multiline ? "(?<![^\\x{a}])" : "\\A";
        break;
      case anchor_kind::line_end:
        // Without multiline, the optional line feed lets this match both at the very end and just
        // before one final line feed. The look-ahead leaves that line feed unconsumed.
        out_ += n.flags.multiline ? "(?=\\x{a}|\\z)" : "(?=\\x{a}?\\z)";
        break;
      case anchor_kind::text_start:
        out_ += "\\A";
        break;
      case anchor_kind::text_end:
        out_ += "\\z";
        break;
      case anchor_kind::word_boundary: {
        std::string w = word_class(n);
        // Negative look-arounds also succeed at the edges of the text, where there is no character
        // to test. So a word character at the very start has a boundary before it, and an empty
        // text has none.
        out_ += "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
        break;
      }
      case anchor_kind::not_word_boundary: {
        std::string w = word_class(n);
        out_ += "(?:(?<=" + w + ")(?=" + w + ")|(?<!" + w + ")(?!" + w + "))";
        break;
      }
    }
  }

  void emit_value(const node&, const group& v) {
    // Other parentheses written by this class are non-capturing or look-arounds, so PCRE2 counts
    // just these. A new construct that added a plain "(" would shift the group numbers.
    out_ += v.number ? "(" : "(?:";
    emit(*v.body);
    out_ += ')';
  }

  void emit_value(const node&, const alternation& v) {
    // The enclosing group keeps these bars from splitting a surrounding sequence, or from being
    // taken as the yes/no separator of a conditional.
    out_ += "(?:";
    bool first = true;
    for (const auto& branch : v.branches) {
      if (!first) out_ += '|';
      first = false;
      emit(*branch);
    }
    out_ += ')';
  }

  void emit_value(const node&, const sequence& v) {
    for (const auto& item : v.items) emit(*item);
  }

  void emit_value(const node& n, const back_reference& v) {
    // Case-insensitive back-references use PCRE2's own Unicode case rules.
    std::string ref = "\\g{" + std::to_string(v.group) + "}";
    out_ += n.flags.ignore_case ? "(?i:" + ref + ")" : ref;
  }

  void emit_value(const node&, const look_around& v) {
    out_ += v.behind ? (v.negated ? "(?<!" : "(?<=") : (v.negated ? "(?!" : "(?=");
    emit(*v.body);
    out_ += ')';
  }

  void emit_value(const node&, const conditional& v) {
    out_ += "(?(" + std::to_string(v.group) + ")";
    emit(*v.yes);
    if (v.no) {
      out_ += '|';
      emit(*v.no);
    }
    out_ += ')';
  }

  void emit_value(const node& n, const repeat& v) {
    // The body goes into a separate string because it may be wrapped, quantified or written
    // several times.
    std::string atom = translator(group_bodies_).run(*v.body);
    if (!is_single_atom(*v.body)) atom = "(?:" + atom + ")";
    // Forms whose width PCRE2 can measure inside a look-behind, with the same meaning.
    if (v.max == 0) {
      // Never tried: a look-ahead that cannot succeed keeps the body's groups (unset).
      out_ += "(?!(?!)" + atom + ")";
      return;
    }
    if (width_of(*v.body, group_bodies_).max == 0) {
      // A loop stops after an iteration that matched nothing, so one try is all there is.
      out_ += v.min > 0 ? atom : (v.lazy ? "(?:|" + atom + ")" : "(?:" + atom + "|)");
      return;
    }
    if (v.min <= pcre2_max_count && (v.max == unbounded || v.max <= pcre2_max_count)) {
      out_ += atom + quantifier(v.min, v.max, v.lazy);
      return;
    }
    // Larger counts are split into pieces PCRE2 accepts, which writes the body more than
    // once: only possible when that does not duplicate a capturing group.
    if (has_capture(*v.body)) fail_too_large(n);
    // The required part comes first, then the optional rest. For a{70000,70010} this gives
    // (?:a{65535})a{4465} followed by a{0,10}.
    out_ += exact(atom, v.min);
    if (v.max == unbounded) {
      out_ += atom + (v.lazy ? "*?" : "*");
    } else {
      out_ += up_to(n, atom, v.max - v.min, v.lazy, 0);
    }
  }

  // Tells whether the text emitted for a node takes a quantifier as a whole. A kind left out
  // merely gains a (?:...) wrapper; one listed wrongly would have the quantifier bind to its last
  // item alone, as in ab{2}.
  static bool is_single_atom(const node& n) {
    return std::holds_alternative<literal>(n.value) ||
           std::holds_alternative<any_character>(n.value) ||
           std::holds_alternative<character_class>(n.value) ||
           std::holds_alternative<character_set>(n.value) ||
           std::holds_alternative<group>(n.value) ||
           std::holds_alternative<back_reference>(n.value) ||
           std::holds_alternative<conditional>(n.value);
  }

  // Searches the whole subtree, look-arounds and both conditional branches included. Groups
  // numbered 0 are emitted as (?:...) and do not count themselves, but their bodies are still
  // searched.
  static bool has_capture(const node& n) {
    return std::visit(
        [](const auto& v) -> bool {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, group>) {
            return v.number != 0 || has_capture(*v.body);
          } else if constexpr (std::is_same_v<T, alternation>) {
            for (const auto& b : v.branches)
              if (has_capture(*b)) return true;
            return false;
          } else if constexpr (std::is_same_v<T, sequence>) {
            for (const auto& b : v.items)
              if (has_capture(*b)) return true;
            return false;
          } else if constexpr (std::is_same_v<T, repeat> || std::is_same_v<T, look_around>) {
            return has_capture(*v.body);
          } else if constexpr (std::is_same_v<T, conditional>) {
            return has_capture(*v.yes) || (v.no && has_capture(*v.no));
          } else {
            return false;
          }
        },
        n.value);
  }

  static std::string quantifier(std::uint32_t min, std::uint32_t max, bool lazy) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on assigning literals here.
    std::string q;
    if (min == 0 && max == unbounded) {
      q += '*';
    } else if (min == 1 && max == unbounded) {
      q += '+';
    } else if (min == 0 && max == 1) {
      q += '?';
    } else {
      q += '{';
      q += std::to_string(min);
      // Equal bounds give {3}, an open end gives {3,} and two bounds give {3,5}.
      if (max != min) q += ',';
      if (max != min && max != unbounded) q += std::to_string(max);
      q += '}';
    }
    if (lazy) q += '?';
    return q;
  }

  // Exactly `count` times.
  static std::string exact(const std::string& atom, std::uint64_t count) {
    if (count <= 1) return count == 0 ? std::string() : atom;
    if (count <= pcre2_max_count) return atom + quantifier(count, count, false);
    // Splits by quotient and remainder: 200000 becomes (?:a{65535}){3}a{3395}. The quotient may
    // itself exceed the limit, in which case the recursion nests another block.
    std::string block = "(?:" + atom + quantifier(pcre2_max_count, pcre2_max_count, false) + ")";
    return exact(block, count / pcre2_max_count) + exact(atom, count % pcre2_max_count);
  }

  // From 0 to `count` times, trying more first (greedy) or fewer first (lazy), just as a
  // single count would.
  std::string up_to(const node& n, const std::string& atom, std::uint64_t count, bool lazy,
                    int depth) {
    if (count == 0) return {};
    if (count <= pcre2_max_count) return atom + quantifier(0, count, lazy);
    // Each level takes off 65535, and a remainder within the limit returns before this test. The
    // largest optional count is therefore 9 * 65535 = 589815; the cap bounds both recursion and
    // pattern length.
    if (depth >= 8) fail_too_large(n);
    std::string full = atom + quantifier(pcre2_max_count, pcre2_max_count, false);
    std::string rest = up_to(n, atom, count - pcre2_max_count, lazy, depth + 1);
    // Stops at 65534 because the other branch covers 65535 and up. For a{0,70000} the greedy
    // result is (?:a{65535}a{0,4465}|a{0,65534}).
    std::string fewer = atom + quantifier(0, pcre2_max_count - 1, lazy);
    return lazy ? "(?:" + fewer + "|" + full + rest + ")" : "(?:" + full + rest + "|" + fewer + ")";
  }

  [[noreturn]] static void fail_too_large(const node& n) {
    throw substitution_error(substitution_fault{fault_subject::key,
                                                fault_kind::key_too_large,
                                                n.position,
                                                {},
                                                std::string(tr("repetition count too large"))});
  }

  // A reference, shared with the translators made for repeat bodies, so the vector must outlive
  // them all. It is used for measuring widths, not for emitting.
  const std::vector<const node*>& group_bodies_;
  std::string out_;
};

}  // namespace

std::string translate_to_pcre2(const parsed_key& key) {
  // The root is dereferenced unchecked, so the key must have one.
  return translator(key.group_bodies).run(*key.root);
}

}  // namespace sakubun
