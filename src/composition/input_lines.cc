#include "input_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "diagnostic.h"
#include "encoding_note.h"
#include "message_format.h"
#include "translation.h"
#include "utf8_skip.h"

namespace sakubun {
namespace {

[[nodiscard]] bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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
  std::size_t cr = find_byte(view, 0, '\r');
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
    cr = find_byte(view, next, '\r');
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
  diagnostic_list faults{diagnostic{
      .file = std::string(file_name),
      .line = line,
      .column = column,
      // TRANSLATORS: {0} is a byte such as 0x81, {1} its offset in the file, {2} why it
      // cannot stand there, such as "stray continuation byte".
      // xgettext:python-brace-format
      .message =
          format_message(tr("invalid UTF-8: byte {0} at byte offset {1} ({2})"),
                         {hex_byte(fault->byte), std::to_string(fault->offset), tr(fault->reason)}),
      .excerpt = std::string(before),
      .caret = column - 1,
  }};
  // Most often the whole file is in another encoding: a note says which, if it can tell.
  if (std::optional<diagnostic> note =
          likely_encoding_note(file_name, line, bytes, line_start, fault->offset)) {
    faults.push_back(std::move(*note));
  } else {
    // Without a note, most of the file is UTF-8 and a piece of it is not: that piece is what
    // to type again.
    faults.front().message = format_message(
        // TRANSLATORS: {0} is the message on the faulty byte.
        // xgettext:python-brace-format
        tr("{0}; the file as a whole is in no other encoding, so most likely a piece of it, "
           "often one pasted from elsewhere, is not UTF-8: type the text at the caret again"),
        {faults.front().message});
  }
  throw run_error(std::move(faults));
}

}  // namespace

}  // namespace sakubun
