#include "replacement_template.h"

#include "code_points.h"
#include "substitution_fault.h"
#include "unicode_lookup.h"

namespace sakubun {
namespace {

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

// Reads a replacement character by character into a template's pieces; every fault is thrown
// with its kind and the characters at fault.
class replacement_template::parser {
 public:
  parser(std::string_view replacement, int group_count, const group_name_map& group_names)
      : src_(decode_utf8(replacement)),
        byte_at_(src_.size() + 1),
        group_count_(group_count),
        group_names_(group_names) {
    // Where each character starts in `replacement`, and its end: for the source of each piece.
    for (std::size_t k = 0; k < src_.size(); ++k) {
      byte_at_[k + 1] = byte_at_[k] + utf8_length(src_[k]);
    }
  }

  replacement_template parse() && {
    while (i_ < src_.size()) {
      const char32_t c = src_[i_++];
      if (c == U'\\') {
        parse_escape(i_ - 1);
      } else {
        add_text(c, i_ - 1);
      }
    }
    for (const piece& p : made_.pieces_) made_.literal_size_ += p.text.size();
    return std::move(made_);
  }

 private:
  [[noreturn]] void fail(fault_kind kind, std::size_t from, std::size_t to) const {
    to = std::min(to, src_.size());
    throw substitution_error(substitution_fault{
        fault_subject::replacement, kind, from, encode_utf8(src_.substr(from, to - from)), {}});
  }

  // Adds c, written as characters from..i_-1 of the replacement.
  void add_text(char32_t c, std::size_t from) {
    std::vector<piece>& pieces = made_.pieces_;
    std::vector<source_run>& sources = made_.sources_;
    if (pieces.empty() || pieces.back().group >= 0) pieces.emplace_back();
    piece& last = pieces.back();
    const std::size_t before = last.text.size();
    append_utf8(last.text, c);
    const source_run run{pieces.size() - 1, last.text.size() - before, byte_at_[from],
                         byte_at_[i_]};
    const bool as_written = i_ - from == 1;
    if (!sources.empty() && sources.back().piece == run.piece) {
      source_run& previous = sources.back();
      const bool same_escape = previous.source_begin == run.source_begin;
      const bool continues_plain = as_written && previous.source_end == run.source_begin &&
                                   previous.size == previous.source_end - previous.source_begin;
      if (same_escape || continues_plain) {
        previous.size += run.size;
        previous.source_end = run.source_end;
        return;
      }
    }
    sources.push_back(run);
  }

  void add_group(int group, std::size_t from) {
    if (group > group_count_) fail(fault_kind::invalid_group_reference, from, i_);
    made_.pieces_.push_back(piece{{}, group});
    ++made_.references_;
  }

  // The escape whose backslash stands at `at`.
  void parse_escape(std::size_t at) {
    if (i_ == src_.size()) fail(fault_kind::trailing_backslash, at, i_);
    const char32_t c = src_[i_++];
    if (c == U'g') {
      parse_group_name(at);
    } else if (is_ascii_digit(c)) {
      parse_number(c, at);
    } else if (const char32_t control = control_character(c)) {
      add_text(control, at);
    } else {
      if (is_ascii_letter(c)) fail(fault_kind::bad_escape, at, i_);
      add_text(U'\\', at);  // any other escaped character stays as written
      add_text(c, at);
    }
  }

  // The character of \\ \b and the control escapes keys have too, or 0 for any other.
  static char32_t control_character(char32_t c) {
    if (c == U'\\') return U'\\';
    if (c == U'b') return U'\b';
    return control_escape(c);
  }

  // \g<name> or \g<number>, its backslash at `at`.
  void parse_group_name(std::size_t at) {
    if (i_ == src_.size() || src_[i_] != U'<') fail(fault_kind::missing_less_than, at, i_);
    const std::size_t name_start = ++i_;
    while (i_ < src_.size() && src_[i_] != U'>') ++i_;
    if (i_ == src_.size()) fail(fault_kind::unterminated_group_name, at, i_);
    const std::u32string_view name = std::u32string_view(src_).substr(name_start, i_ - name_start);
    ++i_;
    if (name.empty()) fail(fault_kind::missing_group_name, at, i_);
    if (is_identifier(name)) {
      const auto found = group_names_.find(encode_utf8(name));
      if (found == group_names_.end()) fail(fault_kind::unknown_group_name, at, i_);
      add_group(found->second, at);
      return;
    }
    long long number = 0;
    for (const char32_t d : name) {
      if (!is_ascii_digit(d)) fail(fault_kind::bad_group_name, at, i_);
      // Any number past the most groups a key can have is as wrong as that one.
      number = std::min<long long>(number * 10 + (d - U'0'), 1'000'000'000);
    }
    add_group(static_cast<int>(number), at);
  }

  // After a backslash at `at`, the digit `c`: \0 and up to two more octal digits, an octal
  // number of three digits from \1, or a group of one or two digits.
  void parse_number(char32_t c, std::size_t at) {
    if (c == U'0') {
      std::uint32_t value = 0;
      for (int k = 0; k < 2 && i_ < src_.size() && is_octal_digit(src_[i_]); ++k) {
        value = value * 8 + (src_[i_++] - U'0');
      }
      add_text(value, at);
      return;
    }
    int number = static_cast<int>(c - U'0');
    if (i_ < src_.size() && is_ascii_digit(src_[i_])) {
      const char32_t second = src_[i_++];
      if (is_octal_digit(c) && is_octal_digit(second) && i_ < src_.size() &&
          is_octal_digit(src_[i_])) {
        const std::uint32_t value = (c - U'0') * 64 + (second - U'0') * 8 + (src_[i_++] - U'0');
        if (value > 0377) fail(fault_kind::octal_out_of_range, at, i_);
        add_text(value, at);
        return;
      }
      number = number * 10 + static_cast<int>(second - U'0');
    }
    add_group(number, at);
  }

  const std::u32string src_;
  std::vector<std::size_t> byte_at_;
  const int group_count_;
  const group_name_map& group_names_;
  std::size_t i_ = 0;  // the next character to read
  replacement_template made_;
};

replacement_template parse_replacement(std::string_view replacement, int group_count,
                                       const group_name_map& group_names) {
  return replacement_template::parser(replacement, group_count, group_names).parse();
}

void replacement_template::write(std::string_view text, const PCRE2_SIZE* ovector,
                                 std::string& out) const {
  for (const piece& p : pieces_) {
    if (p.group < 0) {
      out += p.text;
      continue;
    }
    PCRE2_SIZE start = ovector[2 * p.group], end = ovector[2 * p.group + 1];
    // A group that took no part in the match gives the empty text.
    if (start != PCRE2_UNSET && end >= start) out.append(text.data() + start, end - start);
  }
}

void replacement_template::written_pieces(const PCRE2_SIZE* ovector,
                                          std::vector<written_piece>& out) const {
  auto run = sources_.begin();
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    const piece& p = pieces_[k];
    if (p.group < 0) {
      for (; run != sources_.end() && run->piece == k; ++run) {
        out.push_back({run->size, -1, run->source_begin, run->source_end});
      }
      continue;
    }
    PCRE2_SIZE start = ovector[2 * p.group], end = ovector[2 * p.group + 1];
    const std::size_t size = start != PCRE2_UNSET && end >= start ? end - start : 0;
    out.push_back({size, p.group, 0, 0});
  }
}

std::size_t replacement_template::written_size(const PCRE2_SIZE* ovector) const {
  std::size_t size = 0;
  for (const piece& p : pieces_) {
    if (p.group < 0) {
      size += p.text.size();
      continue;
    }
    PCRE2_SIZE start = ovector[2 * p.group], end = ovector[2 * p.group + 1];
    if (start != PCRE2_UNSET && end >= start) size += end - start;
  }
  return size;
}

}  // namespace sakubun
