/*
 * Builds the JSON for one composition and for an analysis of many by appending to a single string,
 * with no tree in between. The small helpers that write a whole member leave a comma after it, and
 * close() takes the last one away. The helpers that write a whole object or array leave no comma
 * after it, so their callers add one where another member follows. Text is escaped on the way by
 * append_json_string.
 */
#include "json_writer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "diagnostic_text.h"
#include "json_text.h"
#include "utf16_text.h"

namespace sakubun::web {

namespace {

// Writes only the name and colon; the caller must follow with exactly one value and its comma.
void append_field(std::string& out, std::string_view name) {
  append_json_string(out, name);
  out += ':';
}

// Leaves a trailing comma, so the next member can follow directly or close() can end the object.
void append_number(std::string& out, std::string_view name, std::size_t value) {
  append_field(out, name);
  out += std::to_string(value);
  out += ',';
}

void append_text(std::string& out, std::string_view name, std::string_view value) {
  append_field(out, name);
  append_json_string(out, value);
  out += ',';
}

// Ends an object or array: the comma after its last member goes.
void close(std::string& out, char bracket) {
  // In an empty object or array the last character is the opening bracket, so nothing is removed:
  // "[" becomes "[]", while "[1," becomes "[1]". A comma inside a text value is not at risk, as
  // its closing quote comes after it.
  if (out.back() == ',') out.pop_back();
  out += bracket;
}

// Nests each phrase's words inside its object. Every object is closed before its own separating
// comma is added, so that close() finds the comma of its own level.
void append_phrases(std::string& out, const std::vector<phrase_record>& phrases) {
  out += '[';
  for (const phrase_record& phrase : phrases) {
    out += '{';
    append_text(out, "key", phrase.key);
    append_number(out, "line", phrase.line);
    append_number(out, "choice", phrase.choice);
    append_text(out, "phrase", phrase.phrase);
    append_text(out, "expansion", phrase.expansion);
    append_field(out, "words");
    out += '[';
    for (const word_record& word : phrase.words) {
      out += '{';
      append_text(out, "key", word.key);
      append_number(out, "line", word.line);
      append_number(out, "choice", word.choice);
      append_text(out, "word", word.word);
      append_number(out, "places", word.places);
      close(out, '}');
      out += ',';
    }
    close(out, ']');
    close(out, '}');
    out += ',';
  }
  close(out, ']');
}

// These names stay the same in every language, as they serve as field values and as keys;
// severity_word gives the wording to show.
std::string_view severity_name(diagnostic_kind kind) {
  switch (kind) {
    case diagnostic_kind::error:
      return "error";
    case diagnostic_kind::warning:
      return "warning";
    case diagnostic_kind::note:
      return "note";
  }
  // Reached only by a value outside the three enumerators.
  return {};
}

// No comma follows the object, because the caller adds the same one after a place or a null.
void append_place(std::string& out, const source_place& place) {
  out += '{';
  append_text(out, "file", place.file);
  append_number(out, "line", place.line);
  append_number(out, "column", place.column);
  close(out, '}');
}

// Each diagnostic's fields, for the page's marks, and its text as the console prints it
// (`texts`, one for each), for the page's list: the page never reads the text back.
void append_faults(std::string& out, const diagnostic_list& faults,
                   const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const diagnostic& fault = faults[i];
    out += '{';
    append_text(out, "severity", severity_name(fault.kind));
    append_text(out, "file", fault.file);
    append_number(out, "line", fault.line);
    append_number(out, "column", fault.column);
    append_text(out, "message", fault.message);
    append_field(out, "excerpt");
    // A missing excerpt is written as null, which keeps it distinct from an excerpt that is an
    // empty string.
    if (fault.excerpt) {
      append_json_string(out, *fault.excerpt);
    } else {
      out += "null";
    }
    out += ',';
    append_number(out, "caret", fault.caret);
    append_field(out, "related");
    if (fault.related) {
      append_place(out, *fault.related);
    } else {
      out += "null";
    }
    out += ',';
    // Not checked against the size of `texts`: callers must pass one text per fault, in the same
    // order.
    append_text(out, "text", texts[i]);
    close(out, '}');
    out += ',';
  }
  close(out, ']');
}

// A count of texts as a string: its decimal digits, or "10^N" past what it keeps exactly. As a
// JSON number it would pass what a double holds, and JSON has no infinity.
void append_count(std::string& out, std::string_view name, const analysis::text_count& value) {
  append_text(out, name, value.text());
}

void append_optional_number(std::string& out, std::string_view name,
                            const std::optional<std::size_t>& value) {
  append_field(out, name);
  // No value is written as null, so it cannot be mistaken for the number 0.
  out += value ? std::to_string(*value) : "null";
  out += ',';
}

// Where each alternative of a definition line stands in it: after the first ":", between the
// ","s, in UTF-16 code units from the line's start.
std::vector<std::pair<std::size_t, std::size_t>> alternative_places(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  const std::size_t colon = line.find(':');
  // A line without a colon has no alternatives, an empty line included.
  if (colon == std::string_view::npos) return places;
  // Two positions run side by side: `start` counts bytes, for searching the UTF-8 line, and `at`
  // counts UTF-16 units, for the result. For "名:犬,猫" the colon is byte 3 but `at` starts at 2,
  // giving the places 2 to 3 and 4 to 5.
  std::size_t at = utf16_length(line.substr(0, colon + 1));
  for (std::size_t start = colon + 1;;) {
    const std::size_t comma = line.find(',', start);
    // After the last comma the length passed is far too large, and substr cuts it to the rest of
    // the line. An empty alternative gives a place whose two ends are equal.
    const std::size_t length = utf16_length(line.substr(start, comma - start));
    places.emplace_back(at, at + length);
    if (comma == std::string_view::npos) break;
    // The extra 1 steps over the comma, which is one unit in UTF-16 as it is one byte in UTF-8.
    at += length + 1;
    start = comma + 1;
  }
  return places;
}

void append_definition(std::string& out, const analysis::definition_use& use,
                       std::string_view line) {
  out += '{';
  append_text(out, "file", use.file);
  append_number(out, "line", use.line);
  append_text(out, "key", use.key);
  append_number(out, "compositions", use.compositions_matched);
  append_number(out, "matches", use.matches);
  append_optional_number(out, "replacedBy", use.replaced_by_line);
  append_field(out, "alternatives");
  out += '[';
  const auto places = alternative_places(line);
  for (std::size_t a = 0; a < places.size(); ++a) {
    // The places found in the line decide how many alternatives are written; one with no recorded
    // use gets a default-made record instead of a read past the end.
    const analysis::alternative_use used =
        a < use.alternatives.size() ? use.alternatives[a] : analysis::alternative_use{};
    out += '{';
    append_number(out, "from", places[a].first);
    append_number(out, "to", places[a].second);
    append_number(out, "drawn", used.drawn);
    append_number(out, "used", used.used);
    close(out, '}');
    out += ',';
  }
  close(out, ']');
  close(out, '}');
}

// The diagnostics' fields and each one's text as the console would print it.
void append_diagnostics(std::string& out, const diagnostic_list& diagnostics) {
  std::vector<std::string> texts;
  for (const diagnostic& each : diagnostics) texts.push_back(format_diagnostic(each));
  append_faults(out, diagnostics, texts);
}

}  // namespace

std::string result_json(const composition_result& result) {
  std::string out = "{";
  append_field(out, "ok");
  out += result.ok ? "true," : "false,";
  std::vector<std::string> texts;
  std::string whole;  // all of them, as the console prints them on standard error
  // emplace_back returns the new element, so each diagnostic is formatted once and serves both the
  // joined text and its own entry in `texts`.
  for (const diagnostic& fault : result.diagnostics)
    whole += texts.emplace_back(format_diagnostic(fault));
  append_text(out, "diagnostics", whole);
  append_field(out, "faults");
  append_faults(out, result.diagnostics, texts);
  out += ',';
  // The words of the diagnostics' headings in the current language, for the page's marks,
  // which name a fault's severity as the console does.
  append_field(out, "severityWords");
  out += '{';
  for (const diagnostic_kind kind :
       {diagnostic_kind::error, diagnostic_kind::warning, diagnostic_kind::note}) {
    // The keys equal the "severity" values of the faults, so a reader can look up the wording by
    // that field.
    append_text(out, severity_name(kind), severity_word(kind));
  }
  close(out, '}');
  out += ',';
  append_field(out, "trace");
  out += "{\"phrases\":";
  append_phrases(out, result.trace.phrases());
  // Ends the trace object and then the whole result; append_phrases leaves no comma to remove.
  out += "}}";
  return out;
}

std::string coverage_json(const analysis::coverage& coverage,
                          const std::vector<std::string_view>& word_lines,
                          const std::vector<std::string_view>& phrase_lines) {
  std::string out = "{";
  append_number(out, "compositions", coverage.compositions);
  append_field(out, "fault");
  if (coverage.fault) {
    append_json_string(out, *coverage.fault);
  } else {
    out += "null";
  }
  out += ',';
  append_field(out, "definitions");
  out += '[';
  for (const analysis::definition_use& use : coverage.definitions) {
    // Any file other than the word file is looked up in the phrase lines.
    const std::vector<std::string_view>& lines =
        use.file == word_file_name ? word_lines : phrase_lines;
    append_definition(out, use, use.line <= lines.size() ? lines[use.line - 1] : "");
    out += ',';
  }
  close(out, ']');
  out += ',';
  append_field(out, "notes");
  append_diagnostics(out, coverage.notes);
  out += ',';
  append_field(out, "variety");
  out += '{';
  // Written as a string, so the "exact" member after it is what tells whether the digits are the
  // full count.
  append_count(out, "texts", coverage.variety.texts);
  append_field(out, "exact");
  out += coverage.variety.texts.exact() ? "true," : "false,";
  append_field(out, "largest");
  out += '[';
  for (const auto& contributor : coverage.variety.largest) {
    out += '{';
    append_number(out, "line", contributor.phrase_line);
    append_text(out, "key", contributor.key);
    append_count(out, "texts", contributor.texts);
    close(out, '}');
    out += ',';
  }
  close(out, ']');
  out += "}}";
  return out;
}

}  // namespace sakubun::web
