// Puts values into a message at numbered placeholders, so that a translation can order them
// as its language needs: "{1} の {0}" as well as "{0} of {1}".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sakubun {

/// `pattern` with each `{0}`, `{1}`, … replaced by that argument; `{{` and `}}` give one
/// brace. A placeholder without its argument, or a brace that starts none, is kept as
/// written, so that a faulty translation still shows everything it holds.
[[nodiscard]] std::string format_message(std::string_view pattern,
                                         std::initializer_list<std::string_view> arguments);

/// `number` in digits grouped by threes with commas, as Explorer shows a file's size in bytes
/// in both languages: "134,217,730".
[[nodiscard]] std::string grouped_digits(unsigned long long number);

}  // namespace sakubun
