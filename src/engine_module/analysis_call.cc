#include "analysis_call.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "coverage.h"
#include "diagnostic.h"
#include "json_text.h"
#include "seeded_random.h"

namespace sakubun::web {
namespace {

// Where each alternative of a definition line stands in it: after the first ":", between the
// ","s, in UTF-16 code units from the line's start.
std::vector<std::pair<std::size_t, std::size_t>> alternative_places(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return places;
  std::size_t at = utf16_length(line.substr(0, colon + 1));
  std::size_t start = colon + 1;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    const std::string_view alternative = line.substr(start, comma - start);
    const std::size_t length = utf16_length(alternative);
    places.emplace_back(at, at + length);
    if (comma == std::string_view::npos) break;
    at += length + 1;
    start = comma + 1;
  }
  return places;
}

// The lines of a file's text, without their line endings (CR LF, CR or LF).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

void append_number(std::string& out, std::size_t n) { out += std::to_string(n); }

void append_double(std::string& out, double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  out += buffer;
}

}  // namespace

std::string analysis_json(std::string words, std::string phrases, std::string frame,
                          std::uint64_t seed, std::size_t count) {
  const std::vector<std::string_view> word_lines = lines_of(words);
  const std::vector<std::string_view> phrase_lines = lines_of(phrases);
  auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  analysis::coverage coverage;
  try {
    coverage = analysis::measure_coverage({bytes(words), bytes(phrases), bytes(frame)}, count,
                                          [seed](std::size_t i) { return seeded_random(seed + i); });
  } catch (const run_error&) {
    return "null";
  }
  std::string out = "{\"compositions\":";
  append_number(out, coverage.compositions);
  out += ",\"fault\":";
  if (coverage.fault) {
    append_json_string(out, *coverage.fault);
  } else {
    out += "null";
  }
  out += ",\"definitions\":[";
  for (const analysis::definition_use& use : coverage.definitions) {
    if (&use != &coverage.definitions.front()) out += ',';
    const bool words_file = use.file == word_file_name;
    const std::vector<std::string_view>& lines = words_file ? word_lines : phrase_lines;
    const std::string_view line = use.line <= lines.size() ? lines[use.line - 1] : "";
    out += "{\"file\":";
    append_json_string(out, use.file);
    out += ",\"line\":";
    append_number(out, use.line);
    out += ",\"key\":";
    append_json_string(out, use.key);
    out += ",\"compositions\":";
    append_number(out, use.compositions_matched);
    out += ",\"matches\":";
    append_number(out, use.matches);
    out += ",\"replacedBy\":";
    if (use.replaced_by_line) {
      append_number(out, *use.replaced_by_line);
    } else {
      out += "null";
    }
    out += ",\"alternatives\":[";
    const auto places = alternative_places(line);
    for (std::size_t a = 0; a < places.size(); ++a) {
      if (a > 0) out += ',';
      const analysis::alternative_use use_of =
          a < use.alternatives.size() ? use.alternatives[a] : analysis::alternative_use{};
      out += "{\"from\":";
      append_number(out, places[a].first);
      out += ",\"to\":";
      append_number(out, places[a].second);
      out += ",\"drawn\":";
      append_number(out, use_of.drawn);
      out += ",\"used\":";
      append_number(out, use_of.used);
      out += '}';
    }
    out += "]}";
  }
  out += "],\"notes\":[],\"variety\":{\"texts\":";
  append_double(out, coverage.variety.texts);
  out += ",\"exact\":";
  out += coverage.variety.exact ? "true" : "false";
  out += ",\"largest\":[";
  for (const auto& contributor : coverage.variety.largest) {
    if (&contributor != &coverage.variety.largest.front()) out += ',';
    out += "{\"line\":";
    append_number(out, contributor.phrase_line);
    out += ",\"key\":";
    append_json_string(out, contributor.key);
    out += ",\"texts\":";
    append_double(out, contributor.texts);
    out += '}';
  }
  out += "]}}";
  return out;
}

}  // namespace sakubun::web
