// Points a fault found while expanding phrases or rewriting the frame at the file text that
// holds the faulty key, word or phrase.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostic.h"
#include "expansion.h"

namespace sakubun {

/// The frame line that was being rewritten.
struct frame_line {
  std::string_view file_name;
  std::size_t index = 0;  ///< 0-based
  std::string_view text;
};

/// The diagnostic for `error`. `frame` is the line being rewritten, or none while the
/// phrases are expanded. A fault met while matching a key against other text carries the
/// key's definition line as its related place.
[[nodiscard]] diagnostic describe_expansion_fault(const expansion_error& error,
                                                  const definition_table& word_table,
                                                  const definition_table& phrase_table,
                                                  const std::optional<frame_line>& frame);

}  // namespace sakubun
