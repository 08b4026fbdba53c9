#include "composition.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "bom_warning.h"
#include "definition_table.h"
#include "diagnostic.h"
#include "expansion_diagnostic.h"
#include "input_lines.h"
#include "substitution.h"

namespace sakubun {
namespace {

// About how many bytes of lines are rewritten at once, where they can be: enough that a
// key's search runs long, few enough that they stay in the fastest cache.
constexpr std::size_t lines_at_once_size = std::size_t{16} << 10;

// Where the line that starts at `start` ends, its LF included.
std::size_t end_of_line_at(std::string_view text, std::size_t start) {
  const std::size_t lf = find_line_feed(text, start);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

// One line of the frame: where it starts, and where it ends (after its LF).
struct line_span {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The line that holds `at`, looking from `from`, a line's start, on. Where a key may occur
// every line or two, going forward line by line finds the line's end as well; where it is
// further off, one search goes back from `at`.
line_span line_holding(std::string_view text, std::size_t at, std::size_t from) {
  if (at >= text.size()) return {.start = text.size(), .end = text.size()};
  for (int lines = 0; lines < 2; ++lines) {
    const std::size_t lf = find_line_feed(text, from);
    if (lf == std::string_view::npos) return {.start = from, .end = text.size()};
    if (lf >= at) return {.start = from, .end = lf + 1};
    from = lf + 1;
  }
  const std::size_t lf_before = find_last_line_feed(text, at);
  const std::size_t start =
      lf_before == std::string_view::npos ? from : std::max(from, lf_before + 1);
  return {.start = start, .end = end_of_line_at(text, at)};
}

// The index of the line that starts at `start`, counted from 0. Only a fault needs it, so it
// is counted then, not kept up to date line by line.
std::size_t lines_before(std::string_view text, std::size_t start) {
  return static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
}

// Whole lines that no key touches. A watcher sees each of them start, with nothing written
// into it, so it gets them one by one; otherwise the sink takes them all at once.
void pass_unchanged(std::string_view lines, const line_sink& sink, expansion_observer* observer) {
  if (observer == nullptr) {
    sink.lines(lines);
    return;
  }
  for (std::size_t start = 0; start < lines.size();) {
    const std::string_view line = lines.substr(start, end_of_line_at(lines, start) - start);
    observer->line_started(line);
    sink.line(line);
    start += line.size();
  }
}

}  // namespace

diagnostic_list compose(const composition_files& files, const line_sink& sink,
                        const random_bits& random, expansion_observer* observer) {
  // Each file in one buffer, which the tables then keep: their keys and alternatives are
  // views into it.
  line_buffer word_lines = read_line_buffer(word_file_name, files.words());
  line_buffer phrase_lines = read_line_buffer(phrase_file_name, files.phrases());
  const line_buffer frame_lines = read_line_buffer(frame_file_name, files.frame());

  const definition_table word_table = load_definition_table(word_file_name, std::move(word_lines));
  const definition_table phrase_table =
      load_definition_table(phrase_file_name, std::move(phrase_lines));
  if (observer != nullptr) observer->tables_loaded(word_table, phrase_table);

  substitution_engine engine;
  expansion_table expansions;
  try {
    expansions = expand_phrases(phrase_table, word_table, engine, random, observer);
  } catch (const expansion_error& error) {
    throw run_error(describe_expansion_fault(error, word_table, phrase_table, std::nullopt));
  }
  // Stretches of lines where no key can occur go to the sink as they are, many lines at a
  // time; only a line where a key may occur is copied and rewritten. Searching the frame as a
  // whole spares the work of a line for each line.
  const std::string_view frame = frame_lines.text();
  std::string text;  // one buffer for every rewritten line
  // Where no key can reach across a line's end, many lines are rewritten at once: each key
  // then costs one search of them all rather than a search in each line.
  const bool many_lines_at_once = observer == nullptr && rewrites_lines_apart(expansions, engine);
  std::size_t one_by_one_until = 0;  // after a fault in many lines: where to find it
  std::size_t start = 0;
  while (start < frame.size()) {
    try {
      const std::size_t possible =
          start + first_possible_rewrite(frame.substr(start), expansions, engine);
      const line_span line = line_holding(frame, possible, start);
      if (line.start > start) {
        pass_unchanged(frame.substr(start, line.start - start), sink, observer);
        start = line.start;
        if (start == frame.size()) break;
      }
      if (many_lines_at_once && start >= one_by_one_until) {
        const std::size_t end = end_of_line_at(
            frame, std::min(frame.size(), std::max(line.end, line.start + lines_at_once_size)) - 1);
        text.assign(frame.substr(line.start, end - line.start));
        if (rewrite_lines_in_place(text, expansions, engine)) {
          sink.lines(text);
          start = end;
          continue;
        }
        one_by_one_until = end;
      }
      // The line where a key may occur.
      text.assign(frame.substr(line.start, line.end - line.start));
      rewrite_line_in_place(text, expansions, engine, observer,
                            std::max(possible, line.start) - line.start);
      sink.line(text);
      start = line.end;
    } catch (const expansion_error& error) {
      const std::string_view line = frame.substr(start, end_of_line_at(frame, start) - start);
      throw run_error(
          describe_expansion_fault(error, word_table, phrase_table,
                                   frame_line{frame_file_name, lines_before(frame, start), line}));
    }
  }
  diagnostic_list warnings;
  for (std::optional<diagnostic> warning :
       {byte_order_mark_warning(word_table, word_key_matched(expansions, 0)),
        byte_order_mark_warning(phrase_table, phrase_key_matched(expansions, 0))}) {
    if (warning) warnings.push_back(std::move(*warning));
  }
  return warnings;
}

}  // namespace sakubun
