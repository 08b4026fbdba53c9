#include "diagnostic.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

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

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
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
  out += ": error: ";
  out += fault.message;
  out += '\n';
  if (!fault.excerpt) return out;

  // Show only the line of the excerpt that holds the caret: an expansion may span lines.
  const std::string_view text = *fault.excerpt;
  std::size_t line_start = 0;
  std::string padding;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t index = 0;
  while (i < length && index < fault.caret) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    ++index;
    if (c == '\n') {
      line_start = static_cast<std::size_t>(i);
      padding.clear();
    } else {
      append_padding(padding, c);
    }
  }
  std::size_t line_end = text.find('\n', line_start);
  if (line_end == std::string_view::npos) line_end = text.size();
  out += text.substr(line_start, line_end - line_start);
  out += '\n';
  out += padding;
  out += "^\n";
  return out;
}

}  // namespace sakubun
