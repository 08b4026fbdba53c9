// The composed lines and their spans as JavaScript takes them from the module's memory: the
// text as UTF-16 code units in one block, and the spans as one array of numbers. A megabyte
// of text crosses as one string that JavaScript cuts into lines, not escaped, decoded from
// UTF-8 and parsed again as JSON would be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trace_recorder.h"

namespace sakubun::web {

struct packed_lines {
  std::u16string units;            ///< every line's text, one after the other
  std::vector<std::int32_t> ends;  ///< where each line ends in `units`
  /// Per traced line, its phrase spans in order, each as phrase, start, end and its number
  /// of words, then each word as word, start, end; offsets in UTF-16 code units into the line
  /// (PackedComposition in sakubun-engine.d.ts).
  std::vector<std::int32_t> numbers;
  /// Where each traced line's spans begin in `numbers`, and one more for the end of the last.
  std::vector<std::int32_t> starts;
};

/// `lines` and the spans of the first of them (`spans` may hold fewer, after a fault).
[[nodiscard]] packed_lines pack_lines(const std::vector<std::string>& lines,
                                      const std::vector<span_map>& spans);

}  // namespace sakubun::web
