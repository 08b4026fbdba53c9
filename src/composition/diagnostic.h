// Formats every diagnostic of the program the same way: a heading that says where, then
// the text concerned with a caret under the faulty character.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sakubun {

/// What a diagnostic tells: a fault that ends the run, a warning after a run that succeeded,
/// or a note that follows either with more about it.
enum class diagnostic_kind { error, warning, note };

/// Where a fault is and what it is. Lines are 1-based like a compiler's, columns too, and
/// columns count characters (code points), not bytes.
struct diagnostic {
  std::string_view file{};  ///< empty for a fault tied to no file
  std::size_t line = 0;     ///< 0 leaves the line out of the heading
  std::size_t column = 0;   ///< 0 leaves the column out of the heading
  std::string message{};
  std::optional<std::string_view> excerpt{};  ///< the text to show under the heading, if any
  std::size_t caret = 0;  ///< 0-based character index into `excerpt` of the faulty character
  diagnostic_kind kind = diagnostic_kind::error;
};

/// `file:line:col: error: message` (or `warning:`, `note:`), then the excerpt's line that holds the caret, then the
/// caret under it; every line ends with LF. A caret past the end stands just after the text.
[[nodiscard]] std::string format_diagnostic(const diagnostic& fault);

/// A fault that ends the run; what() is the complete diagnostic, ready for standard error.
class run_error : public std::runtime_error {
 public:
  explicit run_error(const diagnostic& fault) : std::runtime_error(format_diagnostic(fault)) {}
  /// From a diagnostic already formatted by format_diagnostic.
  explicit run_error(const std::string& formatted) : std::runtime_error(formatted) {}
};

/// The number of characters in valid UTF-8 text.
[[nodiscard]] std::size_t count_characters(std::string_view text);

}  // namespace sakubun
