// Conversions between UTF-8 text and code points, for the parsers that count in code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sakubun {

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_octal_digit(char32_t c) { return c >= U'0' && c <= U'7'; }

/// The control character that a backslash and `letter` stand for in both keys and
/// replacements (\t \n \r \f \v \a), or 0 for any other letter.
constexpr char32_t control_escape(char32_t letter) {
  switch (letter) {
    case U't':
      return U'\t';
    case U'n':
      return U'\n';
    case U'r':
      return U'\r';
    case U'f':
      return U'\f';
    case U'v':
      return U'\v';
    case U'a':
      return U'\a';
    default:
      return 0;
  }
}

constexpr bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

/// How many code points the valid UTF-8 `text` holds.
[[nodiscard]] std::size_t count_code_points(std::string_view text);

/// Decodes UTF-8 that the caller has already validated.
[[nodiscard]] std::u32string decode_utf8(std::string_view text);

/// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);

/// UTF-8 of a run of code points.
[[nodiscard]] std::string encode_utf8(std::u32string_view code_points);

}  // namespace sakubun
