// The result of a composition as the JSON object compose.js reads (see sakubun-engine.d.ts):
// where the engine's diagnostics become text for the page, beside their fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose_call.h"
#include "coverage.h"

namespace sakubun::web {

/// The result but its lines as one JSON object: ok, diagnostics (the console's text), faults
/// (each diagnostic's fields with its own text), severityWords (the words for error, warning
/// and note in the diagnostics' language) and trace with its phrases. The lines and their
/// spans (trace.lines) travel packed: see packed_lines.h.
[[nodiscard]] std::string result_json(const composition_result& result);

/// What many compositions did, as one JSON object (the type Analysis of sakubun-engine.d.ts):
/// every definition line with its counts and its alternatives' places in UTF-16 code units
/// (`word_lines` and `phrase_lines` are the files' lines, to find them in), the notes on
/// slips as faults are written, and the variety.
[[nodiscard]] std::string coverage_json(const analysis::coverage& coverage,
                                        const std::vector<std::string_view>& word_lines,
                                        const std::vector<std::string_view>& phrase_lines);

}  // namespace sakubun::web
