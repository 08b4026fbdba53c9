#include "definition_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>

#include "diagnostic.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

// Appends the pieces of `field` between commas to `pool`, which has room for them, and gives
// the span they take there.
[[nodiscard]] std::span<const std::string_view> split_alternatives(
    std::string_view field, std::vector<std::string_view>& pool) {
  const std::size_t first = pool.size();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = field.find(',', start);
    if (comma == std::string_view::npos) break;
    pool.push_back(field.substr(start, comma - start));
    start = comma + 1;
  }
  pool.push_back(field.substr(start));
  return std::span<const std::string_view>(pool).subspan(first);
}

// Finds the entry of a key seen before. Open addressing over entry numbers costs a few bytes
// per key, where a map of nodes would cost tens: a file can hold a million keys. Each slot
// keeps some bits of its key's hash, so that a probe rarely has to look at the key itself.
class key_index {
 public:
  explicit key_index(std::size_t keys) : slots_(std::bit_ceil(2 * keys + 2)) {}

  // The entry of `key` in `entries`, or entries.size() when it is new (and is then taken to
  // be appended under that number).
  [[nodiscard]] std::size_t find_or_add(std::string_view key,
                                        const std::vector<definition_entry>& entries) {
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    const std::uint64_t check = hash >> 40;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      slot& s = slots_[at];
      if (s.entry == 0) {
        s.entry = entries.size() + 1;
        s.check = check;
        return entries.size();
      }
      if (s.check == check && entries[s.entry - 1].key == key) return s.entry - 1;
    }
  }

 private:
  struct slot {
    std::uint64_t entry : 40 = 0;  ///< entry number + 1; 0 for a free slot
    std::uint64_t check : 24 = 0;  ///< the high bits of the key's hash
  };
  std::vector<slot> slots_;
};

// Japanese input types "：" where ":" is meant, and the line then has no field separator at
// all. The note names the character and says how to type the right one.
constexpr std::string_view fullwidth_colon = "\uFF1A";

[[nodiscard]] diagnostic fullwidth_colon_note(std::string_view file_name, std::size_t line_index,
                                              std::string_view line) {
  const std::size_t at = count_characters(line.substr(0, line.find(fullwidth_colon)));
  return diagnostic{
      .file = std::string(file_name),
      .line = line_index + 1,
      .column = at + 1,
      .message = std::string(
          tr("the line holds the full-width colon \"：\" (U+FF1A), which Japanese input "
             "types, and no half-width \":\", which is what separates a key from its "
             "alternatives: turn Japanese input off (the 半角/全角 key) and type \":\"")),
      .excerpt = std::string(line),
      .caret = at,
      .kind = diagnostic_kind::note,
  };
}

// Whether a line shows nothing: empty, or only half-width and full-width spaces and tabs.
[[nodiscard]] bool is_blank(std::string_view line) {
  while (!line.empty()) {
    if (line.front() == ' ' || line.front() == '\t') {
      line.remove_prefix(1);
    } else if (line.starts_with("\u3000")) {
      line.remove_prefix(std::string_view("\u3000").size());
    } else {
      return false;
    }
  }
  return true;
}

// An empty line is most often an Enter pressed once too often: between two groups of
// definitions, or after the last line, where it makes one more line.
[[nodiscard]] diagnostic empty_line_note(std::string_view file_name, std::size_t line_index) {
  return diagnostic{
      .file = std::string(file_name),
      .line = line_index + 1,
      .column = 1,
      .message = std::string(
          tr("this line is empty (or holds only spaces): each line of a definition file "
             "holds one definition, so an empty line, such as one Enter too many between "
             "definitions or after the last one, is not allowed. Delete the line")),
      .excerpt = std::string(),
      .caret = 0,
      .kind = diagnostic_kind::note,
  };
}

[[noreturn]] void reject_line(std::string_view file_name, std::size_t line_index,
                              std::string_view line) {
  const auto field_count = static_cast<std::size_t>(std::count(line.begin(), line.end(), ':')) + 1;
  // Point at the second ":" when there are too many, or after the text when there is none.
  std::size_t caret = count_characters(line);
  if (field_count > 2) {
    const std::size_t second_colon = line.find(':', line.find(':') + 1);
    caret = count_characters(line.substr(0, second_colon));
  }
  diagnostic_list faults{diagnostic{
      .file = std::string(file_name),
      .line = line_index + 1,
      .column = caret + 1,
      // TRANSLATORS: {0} is the line's position counted from 0, {1} its number of fields.
      // xgettext:python-brace-format
      .message = format_message(tr_n("write the line as key:alternatives, with one half-width "
                                     "\":\" (it has {1} field separated by \":\"; line position "
                                     "{0}, counted from 0)",
                                     "write the line as key:alternatives, with one half-width "
                                     "\":\" (it has {1} fields separated by \":\"; line position "
                                     "{0}, counted from 0)",
                                     field_count),
                                {std::to_string(line_index), std::to_string(field_count)}),
      .excerpt = std::string(line),
      .caret = caret,
  }};
  if (field_count == 1 && line.find(fullwidth_colon) != std::string_view::npos) {
    faults.push_back(fullwidth_colon_note(file_name, line_index, line));
  } else if (is_blank(line)) {
    faults.push_back(empty_line_note(file_name, line_index));
  }
  throw run_error(std::move(faults));
}

}  // namespace

definition_table load_definition_table(std::string_view file_name, line_buffer lines) {
  auto [file_text, ends] = std::move(lines).release();
  auto source = std::make_unique<definition_text>();
  source->text = std::move(file_text);  // the views below point into it from here on
  const std::string_view text = source->text;
  // Every alternative is a piece between commas, so this is room for all of them: the list
  // never moves while the entries take spans of it. Room that is not used is never touched.
  source->alternatives.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) +
                               ends.size());
  definition_table table;
  table.file_name = file_name;
  table.entries.reserve(ends.size());
  key_index index(ends.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    std::string_view line = text.substr(start, ends[i] - start);
    start = ends[i];
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || line.find(':', colon + 1) != std::string_view::npos) {
      reject_line(file_name, i, line);
    }
    const std::string_view key = line.substr(0, colon);
    const std::span<const std::string_view> alternatives =
        split_alternatives(line.substr(colon + 1), source->alternatives);
    const std::size_t known = index.find_or_add(key, table.entries);
    if (known == table.entries.size()) {
      table.entries.push_back(definition_entry{key, alternatives, i});
    } else {
      // A key defined again keeps its place and takes the alternatives of this line.
      table.redefinitions.push_back(
          {.entry = known, .line_index = i, .earlier_line = table.entries[known].line_index});
      table.entries[known].alternatives = alternatives;
      table.entries[known].line_index = i;
    }
  }
  table.source = std::move(source);
  return table;
}

definition_table load_definition_table(std::string_view file_name,
                                       const std::vector<std::string>& lines) {
  return load_definition_table(file_name, line_buffer(lines));
}

std::string definition_line(const definition_entry& entry) {
  std::string line(entry.key);
  line += ':';
  for (std::size_t i = 0; i < entry.alternatives.size(); ++i) {
    if (i != 0) line += ',';
    line += entry.alternatives[i];
  }
  return line;
}

std::size_t alternative_column(const definition_entry& entry, std::size_t choice) {
  std::size_t column = count_characters(entry.key) + 1;
  for (std::size_t i = 0; i < choice; ++i) column += count_characters(entry.alternatives[i]) + 1;
  return column;
}

}  // namespace sakubun
