#include "line_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diagnostic.h"
#include "encoding_hint.h"
#include "message_format.h"
#include "translation.h"
#include "utf8_skip.h"

#if defined(_WIN32) && (defined(__SSE2__) || defined(_M_X64)) && !defined(SAKUBUN_PORTABLE_ONLY)
#include <emmintrin.h>
#endif

namespace sakubun {
namespace {

[[nodiscard]] bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Where `byte` first stands in `text` from `from` on, or npos. On Windows our own search:
// the C runtime that Windows programs get under Wine looks at a byte at a time. Elsewhere
// the C library's own search is the faster one. (The tests of find_line_feed hold both to a
// search a byte at a time.)
#if defined(_WIN32) && (defined(__SSE2__) || defined(_M_X64)) && !defined(SAKUBUN_PORTABLE_ONLY)
template <char byte>
[[nodiscard]] std::size_t find_byte(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (from >= size) return std::string_view::npos;
  const __m128i wanted = _mm_set1_epi8(byte);
  auto matches = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted);
  };
  auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  };
  std::size_t at = from;
  // Sixty-four bytes at a time, with one test for all of them: the byte is rare.
  for (; size - at >= 64; at += 64) {
    const __m128i a = matches(at);
    const __m128i b = matches(at + 16);
    const __m128i c = matches(at + 32);
    const __m128i d = matches(at + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    return at + static_cast<std::size_t>(
                    std::countr_zero(bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48));
  }
  for (; size - at >= 16; at += 16) {
    if (const std::uint64_t found = bits(matches(at)); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  for (; at < size; ++at) {
    if (data[at] == byte) return at;
  }
  return std::string_view::npos;
}
#else
template <char byte>
[[nodiscard]] std::size_t find_byte(std::string_view text, std::size_t from) {
  return text.find(byte, from);
}
#endif

// Where a line ending starts, and how many bytes it takes (0 when `at` holds none).
[[nodiscard]] std::size_t line_ending_length(std::string_view text, std::size_t at) {
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

[[nodiscard]] std::string hex_byte(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(byte));
  return buffer;
}

}  // namespace

std::size_t find_line_feed(std::string_view text, std::size_t from) {
  return find_byte<'\n'>(text, from);
}

std::size_t find_last_line_feed(std::string_view text, std::size_t before) {
  before = std::min(before, text.size());
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  while (before >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + before - 8, 8);
    // Not zero exactly when a byte of `word` is an LF (a byte of `lf_zero` is zero); the
    // byte loop below then finds the last one within these eight bytes.
    const std::uint64_t lf_zero = word ^ (ones * '\n');
    const std::uint64_t found = (lf_zero - ones) & ~lf_zero & highs;
    if (found != 0) break;
    before -= 8;
  }
  while (before > 0) {
    if (text[--before] == '\n') return before;
  }
  return std::string_view::npos;
}

std::optional<encoding_fault> find_encoding_fault(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  std::size_t careful_until = 0;  // byte by byte up to here, then fast again
  while (i < size) {
    if (i >= careful_until) {
      i = skip_common_utf8(data, i, size);
      // What stopped the fast way is checked here, with a stretch after it.
      careful_until = i + 16;
      continue;
    }
    const unsigned char lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // The range the second byte must fall in; it is narrower than a plain continuation
    // byte where a wider one would be overlong, a surrogate or beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::string_view narrow_reason;
    if (lead < 0xC0) return encoding_fault{i, lead, tr_noop("stray continuation byte")};
    if (lead < 0xC2) return encoding_fault{i, lead, tr_noop("overlong encoding")};
    if (lead < 0xE0) {
      length = 2;
    } else if (lead < 0xF0) {
      length = 3;
      if (lead == 0xE0) low = 0xA0, narrow_reason = tr_noop("overlong encoding");
      if (lead == 0xED) high = 0x9F, narrow_reason = tr_noop("surrogate code point");
    } else if (lead < 0xF5) {
      length = 4;
      if (lead == 0xF0) low = 0x90, narrow_reason = tr_noop("overlong encoding");
      if (lead == 0xF4) high = 0x8F, narrow_reason = tr_noop("code point beyond U+10FFFF");
    } else if (lead < 0xF8) {
      return encoding_fault{i, lead, tr_noop("code point beyond U+10FFFF")};
    } else {
      return encoding_fault{i, lead, tr_noop("byte that UTF-8 never uses")};
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= size || !is_continuation(data[i + k])) {
        return encoding_fault{i, lead, tr_noop("truncated sequence")};
      }
    }
    const unsigned char second = data[i + 1];
    if (second < low || second > high) return encoding_fault{i, lead, narrow_reason};
    i += length;
  }
  return std::nullopt;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t ending = line_ending_length(text, i);
    if (ending == 0) {
      ++i;
      continue;
    }
    std::string& line = lines.emplace_back(text.substr(start, i - start));
    line += '\n';
    i += ending;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

line_buffer::line_buffer(byte_buffer text) : text_(std::move(text)) {
  const std::string_view view = text_.view();
  std::size_t cr = find_byte<'\r'>(view, 0);
  // Only LF ends a line: the text is in its final form already.
  if (cr == std::string_view::npos) return;
  // A CR LF or a lone CR becomes one LF, so the text only ever shrinks and can be rewritten
  // in place: the bytes between two CRs move down together, not one at a time.
  char* const data = text_.data();
  std::size_t out = cr;
  while (cr != std::string_view::npos) {
    // Measured before the LF is written, which may land on this very CR.
    const std::size_t next = cr + line_ending_length(view, cr);
    data[out++] = '\n';
    cr = find_byte<'\r'>(view, next);
    const std::size_t run_end = cr == std::string_view::npos ? view.size() : cr;
    std::memmove(data + out, data + next, run_end - next);
    out += run_end - next;
  }
  text_.resize_within(out);
}

line_buffer::line_buffer(const std::vector<std::string>& lines) : ends_found_(true) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size();
  text_.reserve(size);
  ends_.reserve(lines.size());
  for (const std::string& line : lines) {
    if (!line.empty()) std::memcpy(text_.data() + text_.size(), line.data(), line.size());
    text_.resize_within(text_.size() + line.size());
    ends_.push_back(text_.size());
  }
}

const std::vector<std::size_t>& line_buffer::line_ends() const {
  if (ends_found_) return ends_;
  // Counting the lines first spares the copies of a growing list.
  std::size_t count = 0;
  for (auto it = begin(); it != end(); ++it) ++count;
  ends_.reserve(count);
  std::size_t at = 0;
  for (const std::string_view line : *this) ends_.push_back(at += line.size());
  ends_found_ = true;
  return ends_;
}

line_buffer::released line_buffer::release() && {
  (void)line_ends();
  released out{std::move(text_), std::move(ends_)};
  ends_.clear();
  return out;
}

namespace {

[[noreturn]] void throw_encoding_fault(std::string_view file_name, std::string_view bytes,
                                       const encoding_fault& fault_at);

}  // namespace

std::vector<std::string> read_lines(std::string_view file_name, std::string_view bytes) {
  const std::optional<encoding_fault> fault = find_encoding_fault(bytes);
  if (!fault) return split_lines(bytes);
  throw_encoding_fault(file_name, bytes, *fault);
}

line_buffer read_line_buffer(std::string_view file_name, byte_buffer bytes) {
  const std::optional<encoding_fault> fault = find_encoding_fault(bytes);
  if (fault) throw_encoding_fault(file_name, bytes, *fault);
  return line_buffer(std::move(bytes));
}

namespace {

void throw_encoding_fault(std::string_view file_name, std::string_view bytes,
                          const encoding_fault& fault_at) {
  const encoding_fault* fault = &fault_at;

  // Everything before the fault is valid, so its lines and characters can be counted.
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < fault->offset;) {
    const std::size_t ending = line_ending_length(bytes, i);
    if (ending == 0) {
      ++i;
      continue;
    }
    i += ending;
    ++line;
    line_start = i;
  }
  const std::string_view before = bytes.substr(line_start, fault->offset - line_start);
  const std::size_t column = count_characters(before) + 1;
  const diagnostic fault_found{
      .file = file_name,
      .line = line,
      .column = column,
      // TRANSLATORS: {0} is a byte such as 0x81, {1} its offset in the file, {2} why it
      // cannot stand there, such as "stray continuation byte".
      // xgettext:python-brace-format
      .message =
          format_message(tr("invalid UTF-8: byte {0} at byte offset {1} ({2})"),
                         {hex_byte(fault->byte), std::to_string(fault->offset), tr(fault->reason)}),
      .excerpt = before,
      .caret = column - 1,
  };
  // Most often the whole file is in another encoding: a note says which, if it can tell.
  throw run_error(format_diagnostic(fault_found) +
                  likely_encoding_note(file_name, line, bytes, line_start, fault->offset));
}

}  // namespace

}  // namespace sakubun
