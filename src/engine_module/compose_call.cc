#include "compose_call.h"

#include <exception>
#include <utility>

#include "composition.h"
#include "diagnostic.h"
#include "json_text.h"
#include "translation.h"

namespace sakubun::web {

composition_result compose_in_memory(std::string words, std::string phrases, std::string frame,
                                     const random_bits& random, bool traced) {
  composition_result result;
  auto take = [](const std::string& bytes) { return [&bytes] { return byte_buffer(bytes); }; };
  try {
    result.diagnostics = compose(
        {.words = take(words), .phrases = take(phrases), .frame = take(frame)},
        {.line =
             [&](std::string_view line) {
               result.lines.emplace_back(line);
               if (traced) result.trace.line_finished();
             },
         // Only untraced: the page wants the untouched lines one by one all the same.
         .untouched =
             [&](std::string_view lines) {
               for (std::size_t start = 0; start < lines.size();) {
                 const std::size_t lf = lines.find('\n', start);
                 const std::size_t end = lf == std::string_view::npos ? lines.size() : lf + 1;
                 result.lines.emplace_back(lines.substr(start, end - start));
                 start = end;
               }
             }},
        random, traced ? &result.trace : nullptr);
    result.ok = true;
  } catch (const run_error& fault) {
    result.diagnostics = fault.what();
  } catch (const std::exception& fault) {
    // Out of memory: a fault tied to no file, as the console program reports it.
    result.diagnostics = format_diagnostic(diagnostic{.message = fault.what()});
  }
  return result;
}

namespace {

void append_field(std::string& out, std::string_view name) {
  append_json_string(out, name);
  out += ':';
}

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
  if (out.back() == ',') out.pop_back();
  out += bracket;
}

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

// The spans of one line: each run of bytes one match of a phrase key wrote is a phrase span,
// and the words in it its word spans. The frame's own text has no span.
void append_line_spans(std::string& out, std::string_view line, const span_map& spans) {
  out += "{\"spans\":[";
  std::size_t byte = 0, unit = 0;  // a place in the line in bytes and in UTF-16 units
  auto units_at = [&](std::size_t at) {
    unit += utf16_length(line.substr(byte, at - byte));
    byte = at;
    return unit;
  };
  bool open = false;
  span_owner phrase_owner;
  std::string words;
  std::size_t phrase_start = 0, phrase_end = 0;
  auto finish_phrase = [&] {
    if (!open) return;
    out += "{\"phrase\":" + std::to_string(phrase_owner.phrase) +
           ",\"start\":" + std::to_string(phrase_start) + ",\"end\":" + std::to_string(phrase_end) +
           ",\"words\":[";
    if (!words.empty()) words.pop_back();
    out += words;
    out += "]},";
    words.clear();
    open = false;
  };
  for (const owned_span& span : spans) {
    const std::size_t start = units_at(span.begin);
    const std::size_t end = units_at(span.end);
    const bool same_match = open && span.owner.phrase == phrase_owner.phrase &&
                            span.owner.instance == phrase_owner.instance && start == phrase_end;
    if (!same_match) {
      finish_phrase();
      if (span.owner.phrase < 0) continue;
      open = true;
      phrase_owner = span.owner;
      phrase_start = start;
    }
    phrase_end = end;
    if (span.owner.word >= 0) {
      words += "{\"word\":" + std::to_string(span.owner.word) +
               ",\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(end) + "},";
    }
  }
  finish_phrase();
  close(out, ']');
  out += '}';
}

}  // namespace

std::string result_json(const composition_result& result) {
  std::string out = "{";
  append_field(out, "ok");
  out += result.ok ? "true," : "false,";
  append_field(out, "lines");
  out += '[';
  for (const std::string& line : result.lines) {
    append_json_string(out, line);
    out += ',';
  }
  close(out, ']');
  out += ',';
  append_text(out, "diagnostics", result.diagnostics);
  // The words of the diagnostics' headings in the current language: for reading them back, and
  // for the page's markers, which name a fault's severity as the console does.
  append_field(out, "severities");
  out += '{';
  for (const std::string_view severity : {"error", "warning", "note"}) {
    append_text(out, severity, tr(severity));
  }
  close(out, '}');
  out += ',';
  append_field(out, "trace");
  out += "{\"phrases\":";
  append_phrases(out, result.trace.phrases());
  out += ",\"lines\":[";
  const std::vector<span_map>& line_spans = result.trace.line_spans();
  for (std::size_t i = 0; i < line_spans.size() && i < result.lines.size(); ++i) {
    append_line_spans(out, result.lines[i], line_spans[i]);
    out += ',';
  }
  close(out, ']');
  out += "}}";
  return out;
}

}  // namespace sakubun::web
