/*
 * Runs one whole composition: the word and phrase files become tables, the words are expanded into
 * the phrases, and the frame is rewritten with the result into the sink. The steps share one
 * engine and one expansion table, so each needs what the step before it left. Warnings are
 * returned, while a fault in expansion ends the run as a run_error.
 */
#include "composition.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "bom_warning.h"
#include "definition_file.h"
#include "diagnostic.h"
#include "expansion_diagnostic.h"
#include "frame_rewriting.h"
#include "input_lines.h"
#include "substitution.h"

namespace sakubun {

diagnostic_list compose(const composition_files& files, const line_sink& sink,
                        const random_bits& random, expansion_observer* observer,
                        const side_by_side& two_threads, const composition_checks& checks) {
  // Each file in one buffer, which the tables then keep: their keys and alternatives are
  // views into it.
  line_buffer word_lines = read_line_buffer(word_file_name, files.words());
  line_buffer phrase_lines = read_line_buffer(phrase_file_name, files.phrases());
  const line_buffer frame_lines = read_line_buffer(frame_file_name, files.frame());

  const definition_table word_table = load_definition_table(word_file_name, std::move(word_lines));
  const definition_table phrase_table =
      load_definition_table(phrase_file_name, std::move(phrase_lines));
  // The observer may be null; one that is given hears of both tables before expansion starts.
  if (observer != nullptr) observer->tables_loaded(word_table, phrase_table);

  substitution_engine engine;
  expansion_table expansions;
  try {
    expansions = expand_phrases(phrase_table, word_table, engine, random, observer);
  } catch (const expansion_error& error) {
    // The sink is first handed on below, so a fault here ends the run before any output.
    throw run_error(describe_expansion_fault(error, word_table, phrase_table, std::nullopt));
  }
  const bool first_phrase_key_matched = rewrite_frame({.frame = frame_lines.text(),
                                                       .word_table = word_table,
                                                       .phrase_table = phrase_table,
                                                       .expansions = expansions,
                                                       .engine = engine,
                                                       .observer = observer},
                                                      sink, two_threads);
  diagnostic_list warnings;
  // Words are matched while phrases expand, phrases while the frame is rewritten, so both answers
  // are known only now. The word file's warning comes first.
  for (std::optional<diagnostic> warning :
       {byte_order_mark_warning(word_table, word_key_matched(expansions, 0)),
        byte_order_mark_warning(phrase_table, first_phrase_key_matched)}) {
    if (warning) warnings.push_back(std::move(*warning));
  }
  // An empty `checks` is skipped; otherwise its notes follow the byte-order mark warnings.
  if (checks) {
    diagnostic_list notes = checks({.words = word_table,
                                    .phrases = phrase_table,
                                    .frame = frame_lines.text(),
                                    .expansions = expansions,
                                    .engine = engine});
    std::move(notes.begin(), notes.end(), std::back_inserter(warnings));
  }
  return warnings;
}

}  // namespace sakubun
