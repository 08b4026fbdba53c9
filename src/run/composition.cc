#include "composition.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "bom_warning.h"
#include "definition_table.h"
#include "diagnostic.h"
#include "expansion_diagnostic.h"
#include "line_reader.h"
#include "substitution.h"

namespace sakubun {

std::string compose(const composition_files& files, const line_sink& sink,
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
  std::string text;  // one buffer for every line
  std::size_t index = 0;
  // The lines that end before this are left as they are: no key occurs in them. Searching
  // the frame as a whole spares the work of a line for each line.
  const std::string_view frame = frame_lines.text();
  std::size_t unchanged_until = 0;
  for (const std::string_view line : frame_lines) {
    try {
      const auto start = static_cast<std::size_t>(line.data() - frame.data());
      if (start >= unchanged_until) {
        unchanged_until = start + first_possible_rewrite(frame.substr(start), expansions, engine);
      }
      if (start + line.size() <= unchanged_until) {
        // A watcher still sees the line, with nothing written into it.
        if (observer != nullptr) observer->line_started(line);
        sink(line);
        ++index;
        continue;
      }
      text.assign(line);
      rewrite_line_in_place(text, expansions, engine, observer);
      sink(text);
    } catch (const expansion_error& error) {
      throw run_error(describe_expansion_fault(error, word_table, phrase_table,
                                               frame_line{frame_file_name, index, line}));
    }
    ++index;
  }
  return byte_order_mark_warning(word_table, word_key_matched(expansions, 0)) +
         byte_order_mark_warning(phrase_table, phrase_key_matched(expansions, 0));
}

}  // namespace sakubun
