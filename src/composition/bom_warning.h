// The warning for a definition file saved with a byte-order mark: the mark becomes part of
// the first key, which then only matches text that has the mark in front, so that key's
// slots silently stay in the text.
#pragma once

#include <string>

#include "expansion.h"

namespace sakubun {

/// The warning, ready for standard error, when `table`'s file starts with U+FEFF and its
/// first key, which holds the mark, matched nothing during the run; empty otherwise.
[[nodiscard]] std::string byte_order_mark_warning(const definition_table& table,
                                                  bool first_key_matched);

}  // namespace sakubun
