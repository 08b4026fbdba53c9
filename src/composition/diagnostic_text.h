// Diagnostics in the words the console prints: a heading that says where, then the text
// concerned with a caret under the faulty character. The console prints this, and the page
// shows the same text beside its marks.
#pragma once

#include <string>
#include <string_view>

#include "diagnostic.h"

namespace sakubun {

/// The word for `kind` in the diagnostics' language, as the heading has it ("error").
[[nodiscard]] std::string_view severity_word(diagnostic_kind kind);

/// `file:line:col: error: message` (or `warning:`, `note:`), then the excerpt's line that
/// holds the caret, then the caret under it; every line ends with LF. A caret past the end
/// stands just after the text.
[[nodiscard]] std::string format_diagnostic(const diagnostic& fault);

/// Each diagnostic of `faults` in turn, as format_diagnostic gives it.
[[nodiscard]] std::string format_diagnostics(const diagnostic_list& faults);

}  // namespace sakubun
