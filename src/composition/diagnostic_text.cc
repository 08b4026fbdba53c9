#include "diagnostic_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "translation.h"

namespace sakubun {
namespace {

constexpr std::string_view ideographic_space = "\u3000";

// What goes under one character of the excerpt so that the caret lines up on a terminal:
// a tab stays a tab, a wide character (kanji, kana, fullwidth forms) gets a wide space, and a
// character that takes no room (a combining mark, a byte-order mark) gets nothing.
void append_padding(std::string& out, UChar32 c) {
  if (c == '\t') {
    out += '\t';
    return;
  }
  const auto type = static_cast<UCharCategory>(u_charType(c));
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR) return;
  const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
  if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) {
    out += ideographic_space;
  } else {
    out += ' ';
  }
}

}  // namespace

std::string_view severity_word(diagnostic_kind kind) {
  switch (kind) {
    case diagnostic_kind::error:
      // TRANSLATORS: the word after "file:line:col:" in a diagnostic that ends the run.
      return tr("error");
    case diagnostic_kind::warning:
      // TRANSLATORS: the word after "file:line:col:" in a diagnostic after a run that succeeded.
      return tr("warning");
    case diagnostic_kind::note:
      // TRANSLATORS: the word after "file:line:col:" in a diagnostic that tells more about the
      // one before it.
      return tr("note");
  }
  return {};
}

std::string format_diagnostic(const diagnostic& fault) {
  std::string out;
  if (fault.file.empty()) {
    out += "sakubun";
  } else {
    out += fault.file;
    if (fault.line != 0) out += ':' + std::to_string(fault.line);
    if (fault.line != 0 && fault.column != 0) out += ':' + std::to_string(fault.column);
  }
  out += ": ";
  out += severity_word(fault.kind);
  out += ": ";
  out += fault.message;
  out += '\n';
  if (!fault.excerpt) return out;

  // Show only the line of the excerpt that holds the caret (an expansion may span lines),
  // and of a long line only a stretch around the caret, so that a book-length line does not
  // flood the terminal.
  const std::string_view text = *fault.excerpt;
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t line_start = 0;
  std::size_t caret_in_line = 0;  // characters from the line's start to the caret
  std::int32_t i = 0;
  for (std::size_t index = 0; i < length && index < fault.caret; ++index) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    ++caret_in_line;
    if (c == '\n') {
      line_start = static_cast<std::size_t>(i);
      caret_in_line = 0;
    }
  }
  std::size_t line_end = text.find('\n', line_start);
  if (line_end == std::string_view::npos) line_end = text.size();
  const std::string_view line = text.substr(line_start, line_end - line_start);

  constexpr std::size_t shown_before_caret = 60;
  constexpr std::size_t shown_in_all = 160;
  const std::size_t first =
      caret_in_line > shown_before_caret ? caret_in_line - shown_before_caret : 0;
  std::string shown;
  std::string padding;
  if (first > 0) {
    shown += "...";
    padding += "   ";
  }
  const auto line_length = static_cast<std::int32_t>(line.size());
  std::int32_t k = 0;
  std::size_t index = 0;
  for (; k < line_length && index < first + shown_in_all; ++index) {
    const std::int32_t from = k;
    UChar32 c;
    U8_NEXT(line.data(), k, line_length, c);
    if (index < first) continue;
    shown += line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(k - from));
    if (index < caret_in_line) append_padding(padding, c);
  }
  if (k < line_length) shown += "...";
  out += shown;
  out += '\n';
  out += padding;
  out += "^\n";
  return out;
}

std::string format_diagnostics(const diagnostic_list& faults) {
  std::string out;
  for (const diagnostic& fault : faults) out += format_diagnostic(fault);
  return out;
}

}  // namespace sakubun
