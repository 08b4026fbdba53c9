/*
 * Builds display text in one pass over its input: messages with numbered placeholders filled in,
 * and numbers with separators. Inserted arguments are not scanned again, so braces inside them
 * stay as they are.
 */
#include "message_format.h"

#include <cstddef>

namespace sakubun {

std::string format_message(std::string_view pattern,
                           std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      // A number of one or more digits and the closing brace.
      std::size_t end = i + 1;
      std::size_t index = 0;
      // Stopping once index reaches the argument count keeps a long run of digits from overflowing
      // it.
      while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9' &&
             index < arguments.size()) {
        index = index * 10 + static_cast<std::size_t>(pattern[end] - '0');
        ++end;
      }
      if (end > i + 1 && end < pattern.size() && pattern[end] == '}' && index < arguments.size()) {
        out += arguments.begin()[index];
        i = end + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::string grouped_digits(unsigned long long number) {
  const std::string digits = std::to_string(number);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets them before 2
    // and 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace sakubun
