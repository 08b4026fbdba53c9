// Finds one byte value in a text: line feeds and carriage returns, which every input line
// and every echoed line is looked for by.
#pragma once

#include <cstddef>
#include <string_view>

namespace sakubun {

/// Where `byte` first stands in `text` from `from` on, or npos: memchr but on Windows, where
/// the C runtime that programs get under Wine searches a byte at a time.
[[nodiscard]] std::size_t find_byte(std::string_view text, std::size_t from, char byte);

/// find_byte for an LF.
[[nodiscard]] inline std::size_t find_line_feed(std::string_view text, std::size_t from) {
  return find_byte(text, from, '\n');
}

/// Where the last LF before `before` stands in `text`, or npos: eight bytes at a time, where
/// std::string_view::rfind looks at one.
[[nodiscard]] std::size_t find_last_line_feed(std::string_view text, std::size_t before);

}  // namespace sakubun
