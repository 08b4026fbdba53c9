#include "packed_lines.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "utf16_text.h"

namespace sakubun::web {
namespace {

// The spans of one line: each run of bytes one match of a phrase key wrote is a phrase span,
// and the words in it its word spans. The frame's own text has no span.
void append_line_spans(std::vector<std::int32_t>& numbers, std::string_view line,
                       const span_map& spans) {
  std::size_t byte = 0, unit = 0;  // a place in the line in bytes and in UTF-16 units
  auto units_at = [&](std::size_t at) {
    unit += utf16_length(line.substr(byte, at - byte));
    byte = at;
    return static_cast<std::int32_t>(unit);
  };
  // The open phrase span: where its numbers begin (`none` when none is open), and who wrote it.
  constexpr std::size_t none = SIZE_MAX;
  std::size_t phrase = none;
  span_owner phrase_owner;
  for (const owned_span& span : spans) {
    const std::int32_t start = units_at(span.begin);
    const std::int32_t end = units_at(span.end);
    const bool same_match = phrase != none && span.owner.phrase == phrase_owner.phrase &&
                            span.owner.instance == phrase_owner.instance &&
                            start == numbers[phrase + 2];
    if (!same_match) {
      phrase = none;
      if (span.owner.phrase < 0) continue;
      phrase_owner = span.owner;
      phrase = numbers.size();
      numbers.insert(numbers.end(), {span.owner.phrase, start, end, 0});
    }
    numbers[phrase + 2] = end;
    if (span.owner.word >= 0) {
      ++numbers[phrase + 3];
      numbers.insert(numbers.end(), {span.owner.word, start, end});
    }
  }
}

}  // namespace

packed_lines pack_lines(const std::vector<std::string>& lines, const std::vector<span_map>& spans) {
  packed_lines packed;
  std::size_t text_size = 0;
  for (const std::string& line : lines) text_size += line.size();
  packed.units.reserve(text_size);
  packed.ends.reserve(lines.size());
  for (const std::string& line : lines) {
    append_utf16(packed.units, line);
    packed.ends.push_back(static_cast<std::int32_t>(packed.units.size()));
  }
  const std::size_t traced = std::min(spans.size(), lines.size());
  packed.starts.reserve(traced + 1);
  for (std::size_t i = 0; i < traced; ++i) {
    packed.starts.push_back(static_cast<std::int32_t>(packed.numbers.size()));
    append_line_spans(packed.numbers, lines[i], spans[i]);
  }
  packed.starts.push_back(static_cast<std::int32_t>(packed.numbers.size()));
  return packed;
}

}  // namespace sakubun::web
