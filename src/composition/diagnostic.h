// A diagnostic as a value: where a fault is, what it is, and the text to show under it. It
// stays a value until a front end tells it: the console prints it (diagnostic_text.h), the
// page marks it in its editors.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {

/// What a diagnostic tells: a fault that ends the run, a warning after a run that succeeded,
/// or a note that follows either with more about it.
enum class diagnostic_kind { error, warning, note };

/// A line of a file, and a character on it.
struct source_place {
  std::string file;
  std::size_t line = 0;    ///< 1-based
  std::size_t column = 0;  ///< 1-based, in characters

  friend bool operator==(const source_place&, const source_place&) = default;
};

/// Where a fault is and what it is. Lines are 1-based like a compiler's, columns too, and
/// columns count characters (code points), not bytes.
struct diagnostic {
  std::string file{};                    ///< empty for a fault tied to no file
  std::size_t line = 0;                  ///< 0 leaves the line out of the heading
  std::size_t column = 0;                ///< 0 leaves the column out of the heading
  std::string message{};                 ///< in the diagnostics' language
  std::optional<std::string> excerpt{};  ///< the text to show under the heading, if any
  std::size_t caret = 0;  ///< 0-based character index into `excerpt` of the faulty character
  diagnostic_kind kind = diagnostic_kind::error;
  /// Where the key at fault is defined, when the diagnostic points elsewhere (at the line or
  /// phrase it was matched against). The message names that place already; this lets the
  /// page mark the key's line too.
  std::optional<source_place> related{};

  friend bool operator==(const diagnostic&, const diagnostic&) = default;
};

/// A fault and the notes that follow it, or the warnings of a run, in the order they are told.
using diagnostic_list = std::vector<diagnostic>;

/// A fault that ends the run, with its notes.
class run_error : public std::runtime_error {
 public:
  explicit run_error(diagnostic fault);
  /// `faults` starts with the fault; notes about it follow.
  explicit run_error(diagnostic_list faults);

  [[nodiscard]] const diagnostic_list& diagnostics() const noexcept { return diagnostics_; }

 private:
  diagnostic_list diagnostics_;
};

/// The number of characters in valid UTF-8 text.
[[nodiscard]] std::size_t count_characters(std::string_view text);

}  // namespace sakubun
