// The warning for a definition file saved with a byte-order mark: the mark becomes part of
// the first key, which then only matches text that has the mark in front, so that key's
// slots silently stay in the text.
#pragma once

#include <optional>

#include "diagnostic.h"
#include "expansion.h"

namespace sakubun {

/// The warning when `table`'s file starts with U+FEFF and its first key, which holds the
/// mark, matched nothing during the run; none otherwise.
[[nodiscard]] std::optional<diagnostic> byte_order_mark_warning(const definition_table& table,
                                                                bool first_key_matched);

}  // namespace sakubun
