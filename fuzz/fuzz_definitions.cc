// The line reader and the definition loader on arbitrary bytes.
// Lines: together they are the bytes with every line ending made one LF; only the last may
// lack its LF, and none is empty. Tables: every accepted line has exactly one ":", each key
// appears once, and each entry gives back the line that last defined it. Every diagnostic
// is valid UTF-8, since it goes to a terminal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "definition_file.h"
#include "diagnostic.h"
#include "diagnostic_text.h"
#include "fuzz_checks.h"
#include "input_lines.h"

namespace {

void check_lines(std::string_view bytes, const std::vector<std::string>& lines) {
  using sakubun::fuzz::broken;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) broken("empty line", bytes);
    const std::size_t lf = line.find('\n');
    const bool last = i + 1 == lines.size();
    if (lf != std::string::npos && lf + 1 != line.size()) broken("LF inside a line", line);
    if (lf == std::string::npos && !last) broken("a line other than the last lacks its LF", line);
    if (line.find('\r') != std::string::npos) broken("CR left in a line", line);
    joined += line;
  }
  if (joined != sakubun::fuzz::with_lf_endings(bytes))
    broken("lines do not add up to the file", bytes);
}

void check_table(const std::vector<std::string>& lines, const sakubun::definition_table& table) {
  using sakubun::fuzz::broken;
  for (const std::string& line : lines) {
    if (std::count(line.begin(), line.end(), ':') != 1)
      broken("accepted a line without one \":\"", line);
  }
  std::set<std::string> keys;
  for (const sakubun::definition_entry& entry : table.entries) {
    if (!keys.insert(std::string(entry.key)).second) broken("key listed twice", entry.key);
    if (entry.alternatives.empty()) broken("entry without alternatives", entry.key);
    std::string line = lines.at(entry.line_index);
    if (line.back() == '\n') line.pop_back();
    if (sakubun::definition_line(entry) != line) broken("entry differs from its line", line);
  }
  std::set<std::string> keys_in_lines;
  for (const std::string& line : lines) keys_in_lines.insert(line.substr(0, line.find(':')));
  if (keys != keys_in_lines) broken("keys lost or invented");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sakubun;
  const std::string_view bytes = fuzz::as_text(data, size);
  std::vector<std::string> lines;
  try {
    lines = read_lines("文字列.txt", bytes);
  } catch (const run_error& e) {
    const std::string text = format_diagnostics(e.diagnostics());
    if (fuzz::is_valid_utf8(bytes)) fuzz::broken("valid UTF-8 refused", text);
    if (!fuzz::is_valid_utf8(text)) fuzz::broken("diagnostic is not UTF-8", text);
    return 0;
  }
  check_lines(bytes, lines);
  try {
    check_table(lines, load_definition_table("文字列.txt", lines));
  } catch (const run_error& e) {
    const std::string text = format_diagnostics(e.diagnostics());
    if (!fuzz::is_valid_utf8(text)) fuzz::broken("diagnostic is not UTF-8", text);
    bool malformed = false;
    for (const std::string& line : lines)
      malformed |= std::count(line.begin(), line.end(), ':') != 1;
    if (!malformed) fuzz::broken("well-formed lines refused", text);
  }
  return 0;
}
