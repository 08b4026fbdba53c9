#include "replacement_template.h"

#include "code_points.h"
#include "substitution_fault.h"
#include "unicode_lookup.h"

namespace sakubun {
namespace {

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

replacement_template::replacement_template(
    std::string_view replacement, int group_count,
    const std::map<std::string, int, std::less<>>& group_names) {
  const std::u32string src = decode_utf8(replacement);
  // Where each character starts in `replacement`, and its end: for the source of each piece.
  std::vector<std::size_t> byte_at(src.size() + 1);
  for (std::size_t k = 0; k < src.size(); ++k) byte_at[k + 1] = byte_at[k] + utf8_length(src[k]);
  std::size_t i = 0;
  auto fail = [&](fault_kind kind, std::size_t from, std::size_t to) {
    to = std::min(to, src.size());
    throw substitution_error(substitution_fault{fault_subject::replacement, kind, from,
                                                encode_utf8(src.substr(from, to - from)), {}});
  };
  // Adds c, written as characters from..i-1 of the replacement.
  auto add_text = [&](char32_t c, std::size_t from) {
    if (pieces_.empty() || pieces_.back().group >= 0) pieces_.emplace_back();
    piece& last = pieces_.back();
    const std::size_t before = last.text.size();
    append_utf8(last.text, c);
    const source_run run{pieces_.size() - 1, last.text.size() - before, byte_at[from], byte_at[i]};
    const bool as_written = i - from == 1;
    if (!sources_.empty() && sources_.back().piece == run.piece) {
      source_run& previous = sources_.back();
      const bool same_escape = previous.source_begin == run.source_begin;
      const bool continues_plain = as_written && previous.source_end == run.source_begin &&
                                   previous.size == previous.source_end - previous.source_begin;
      if (same_escape || continues_plain) {
        previous.size += run.size;
        previous.source_end = run.source_end;
        return;
      }
    }
    sources_.push_back(run);
  };
  auto add_group = [&](int group, std::size_t from) {
    if (group > group_count) fail(fault_kind::invalid_group_reference, from, i);
    pieces_.push_back(piece{{}, group});
    ++references_;

  };

  while (i < src.size()) {
    char32_t c = src[i++];
    if (c != U'\\') {
      add_text(c, i - 1);
      continue;
    }
    std::size_t at = i - 1;
    if (i == src.size()) fail(fault_kind::trailing_backslash, at, i);
    c = src[i++];
    if (c == U'g') {
      if (i == src.size() || src[i] != U'<') fail(fault_kind::missing_less_than, at, i);
      std::size_t name_start = ++i;
      while (i < src.size() && src[i] != U'>') ++i;
      if (i == src.size()) fail(fault_kind::unterminated_group_name, at, i);
      std::u32string_view name = std::u32string_view(src).substr(name_start, i - name_start);
      ++i;
      if (name.empty()) fail(fault_kind::missing_group_name, at, i);
      if (is_identifier(name)) {
        auto found = group_names.find(encode_utf8(name));
        if (found == group_names.end()) fail(fault_kind::unknown_group_name, at, i);
        add_group(found->second, at);
        continue;
      }
      long long number = 0;
      for (char32_t d : name) {
        if (!is_ascii_digit(d)) fail(fault_kind::bad_group_name, at, i);
        // Any number past the most groups a key can have is as wrong as that one.
        number = std::min<long long>(number * 10 + (d - U'0'), 1'000'000'000);
      }
      add_group(static_cast<int>(number), at);
    } else if (c == U'0') {
      std::uint32_t value = 0;
      for (int k = 0; k < 2 && i < src.size() && is_octal_digit(src[i]); ++k) value = value * 8 + (src[i++] - U'0');
      add_text(value, at);
    } else if (is_ascii_digit(c)) {
      int number = static_cast<int>(c - U'0');
      if (i < src.size() && is_ascii_digit(src[i])) {
        char32_t second = src[i++];
        if (is_octal_digit(c) && is_octal_digit(second) && i < src.size() && is_octal_digit(src[i])) {
          std::uint32_t value = (c - U'0') * 64 + (second - U'0') * 8 + (src[i++] - U'0');
          if (value > 0377) fail(fault_kind::octal_out_of_range, at, i);
          add_text(value, at);
          continue;
        }
        number = number * 10 + static_cast<int>(second - U'0');
      }
      add_group(number, at);
    } else {
      switch (c) {
        case U'\\':
          add_text(U'\\', at);
          break;
        case U'n':
          add_text(U'\n', at);
          break;
        case U't':
          add_text(U'\t', at);
          break;
        case U'r':
          add_text(U'\r', at);
          break;
        case U'f':
          add_text(U'\f', at);
          break;
        case U'v':
          add_text(U'\v', at);
          break;
        case U'a':
          add_text(U'\a', at);
          break;
        case U'b':
          add_text(U'\b', at);
          break;
        default:
          if (is_ascii_letter(c)) fail(fault_kind::bad_escape, at, i);
          add_text(U'\\', at);  // any other escaped character stays as written
          add_text(c, at);
      }
    }
  }
  for (const piece& p : pieces_) literal_size_ += p.text.size();
}

void replacement_template::expand(std::string_view text, const PCRE2_SIZE* ovector,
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

std::size_t replacement_template::expanded_size(const PCRE2_SIZE* ovector) const {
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
