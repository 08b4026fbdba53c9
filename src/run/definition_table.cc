/*
 * Turns the lines of a definition file into a table of keys with their alternatives, and turns an
 * entry back into text when a fault has to be shown. Loading stops with a run_error at the first
 * line that does not hold exactly one ":". The functions at the end rebuild a line and find a
 * column in it; they rely on the loader splitting at the colon and at commas and nowhere else.
 */
#include "definition_table.h"

#include <algorithm>
#include <unordered_map>

#include "diagnostic.h"

namespace sakubun {
namespace {

// The result has at least one element: an empty field gives one empty alternative, and "a,,b"
// gives "a", "" and "b".
[[nodiscard]] std::vector<std::string> split_alternatives(std::string_view field) {
  std::vector<std::string> alternatives;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = field.find(',', start);
    if (comma == std::string_view::npos) break;
    alternatives.emplace_back(field.substr(start, comma - start));
    start = comma + 1;
  }
  alternatives.emplace_back(field.substr(start));
  return alternatives;
}

[[noreturn]] void reject_line(std::string_view file_name, std::size_t line_index,
                              std::string_view line, std::size_t field_count) {
  // Point at the second ":" when there are too many, or after the text when there is none.
  std::size_t caret = count_characters(line);
  if (field_count > 2) {
    // For "a:b:c" this finds offset 3, so the caret is 3 and the printed column 4.
    const std::size_t second_colon = line.find(':', line.find(':') + 1);
    caret = count_characters(line.substr(0, second_colon));
  }
  throw run_error(diagnostic{
      .file = file_name,
      .line = line_index + 1,
      .column = caret + 1,
      .message = "malformed definition at line position " + std::to_string(line_index) +
                 " (counted from 0): " + std::to_string(field_count) +
                 (field_count == 1 ? " field" : " fields") +
                 " separated by \":\", where a definition has exactly 2 (key:alternatives)",
      .excerpt = line,
      .caret = caret,
  });
}

}  // namespace

definition_table load_definition_table(std::string_view file_name,
                                       const std::vector<std::string>& lines) {
  definition_table table;
  table.file_name = file_name;
  // Views into `lines`, which outlive the loop.
  std::unordered_map<std::string_view, std::size_t> position_of_key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // The last line of a file may come without an LF, hence the test.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const auto field_count =
        static_cast<std::size_t>(std::count(line.begin(), line.end(), ':')) + 1;
    // An empty line has no ":", counts as one field and is rejected too.
    if (field_count != 2) reject_line(file_name, i, line, field_count);

    const std::size_t colon = line.find(':');
    const std::string_view key = line.substr(0, colon);
    std::vector<std::string> alternatives = split_alternatives(line.substr(colon + 1));
    const auto known = position_of_key.find(key);
    // A repeated key takes the later alternatives and line but keeps its first place: "a:x",
    // "b:y", "a:z" give a (z, line index 2), then b.
    if (known != position_of_key.end()) {
      definition_entry& entry = table.entries[known->second];
      entry.alternatives = std::move(alternatives);
      entry.line_index = i;
      continue;
    }
    // Must come before the push_back: the size is still the index the new entry will get.
    position_of_key.emplace(key, table.entries.size());
    table.entries.push_back(definition_entry{std::string(key), std::move(alternatives), i});
  }
  return table;
}

std::string definition_line(const definition_entry& entry) {
  std::string line = entry.key;
  line += ':';
  for (std::size_t i = 0; i < entry.alternatives.size(); ++i) {
    if (i != 0) line += ',';
    line += entry.alternatives[i];
  }
  return line;
}

// Counted from 0 in characters, not bytes, as the caret is. For "ab:x,yz" and choice 1: 2 + 1 for
// the key and colon, 1 + 1 for "x" and its comma, so 5. `choice` must not exceed the number of
// alternatives.
std::size_t alternative_column(const definition_entry& entry, std::size_t choice) {
  std::size_t column = count_characters(entry.key) + 1;
  for (std::size_t i = 0; i < choice; ++i) column += count_characters(entry.alternatives[i]) + 1;
  return column;
}

}  // namespace sakubun
