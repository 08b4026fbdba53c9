// The result of a composition as the JSON object compose.js reads (see sakubun-engine.d.ts):
// where the engine's diagnostics become text for the page, beside their fields.
#pragma once

#include <string>

#include "compose_call.h"

namespace sakubun::web {

/// The result as one JSON object: ok, lines, diagnostics (the console's text), faults (each
/// diagnostic's fields with its own text), severityWords (the words for error, warning and
/// note in the diagnostics' language) and trace (offsets in UTF-16 code units).
[[nodiscard]] std::string result_json(const composition_result& result);

}  // namespace sakubun::web
