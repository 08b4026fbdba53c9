/*
 * Turns an expansion_error into the text shown to the user, pointing at the place in the input
 * that caused it. Whether the error carries a word decides the stage: a word key applied to a
 * phrase, or a phrase key applied to a frame line. Within each stage the fault's subject decides
 * whether the excerpt is a definition line, a filled phrase or the frame line. Positions are
 * counted from 0 inside and printed from 1.
 */
#include "expansion_diagnostic.h"

#include "definition_table.h"
#include "diagnostic.h"

namespace sakubun {
namespace {

[[nodiscard]] std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

[[nodiscard]] std::string place(const definition_table& table, const definition_entry& entry) {
  return table.file_name + ":" + std::to_string(entry.line_index + 1);
}

// A fault inside a key or an alternative: point into the definition line it was written on.
[[nodiscard]] std::string in_definition(const definition_table& table,
                                        const definition_entry& entry, std::size_t column,
                                        std::string message) {
  // Rebuilt from the entry, since the table keeps the key and alternatives apart; `column` counts
  // characters from 0 in this rebuilt line.
  const std::string line = definition_line(entry);
  return format_diagnostic(diagnostic{
      .file = table.file_name,
      .line = entry.line_index + 1,
      .column = column + 1,
      .message = std::move(message),
      .excerpt = line,
      .caret = column,
  });
}

// Faults while a word key is applied to a phrase that is being filled.
[[nodiscard]] std::string filling_fault(const expansion_error& error,
                                        const definition_table& word_table,
                                        const definition_table& phrase_table) {
  const substitution_fault& fault = error.fault();
  // Dereferenced without a test: the caller comes here only when the error has a word.
  const definition_entry& word = *error.word();
  const expansion_entry& phrase = error.phrase();
  switch (fault.subject) {
    case fault_subject::key:
      return in_definition(word_table, word, fault.position, "in word key: " + fault.message());
    // The fault's position counts from the start of the word, so the word's own column is added.
    // In "ab:x,yz", position 1 of the second word is 5 + 1 = 6, printed as column 7.
    case fault_subject::replacement:
      return in_definition(word_table, word,
                           alternative_column(word, error.word_choice()) + fault.position,
                           "in word " + std::to_string(error.word_choice() + 1) + " of key " +
                               quoted(word.key) + ": " + fault.message());
    // Here the faulty text is the phrase being searched. The caret goes to the start of that
    // phrase in its definition, and the message names the word key and where it is defined.
    case fault_subject::text:
      break;
  }
  return in_definition(phrase_table, *phrase.phrase,
                       alternative_column(*phrase.phrase, phrase.phrase_choice),
                       "matching word key " + quoted(word.key) + " (" + place(word_table, word) +
                           ") against this phrase: " + fault.message());
}

// Faults while a phrase key is applied to a frame line.
[[nodiscard]] std::string rewriting_fault(const expansion_error& error,
                                          const definition_table& phrase_table,
                                          const std::optional<frame_line>& frame) {
  const substitution_fault& fault = error.fault();
  const expansion_entry& phrase = error.phrase();
  const definition_entry& entry = *phrase.phrase;
  switch (fault.subject) {
    case fault_subject::key:
      return in_definition(phrase_table, entry, fault.position,
                           "in phrase key: " + fault.message());
    case fault_subject::replacement:
      // Positions in the expansion match the definition line only while no word has been written
      // into the phrase; after that, an offset from the alternative's column would point at the
      // wrong character. So the filled case shows the expansion itself, and its column of 0 makes
      // format_diagnostic print the line number alone, with the character given in the message.
      if (!phrase.filled) {
        // The expansion is the phrase exactly as written: point into its line.
        return in_definition(phrase_table, entry,
                             alternative_column(entry, phrase.phrase_choice) + fault.position,
                             "in phrase " + std::to_string(phrase.phrase_choice + 1) + " of key " +
                                 quoted(entry.key) + ": " + fault.message());
      }
      // Words have gone into the phrase: only the filled text shows where the fault is.
      return format_diagnostic(diagnostic{
          .file = phrase_table.file_name,
          .line = entry.line_index + 1,
          .column = 0,
          .message = "in the expansion of phrase key " + quoted(entry.key) + " (phrase " +
                     std::to_string(phrase.phrase_choice + 1) +
                     " with its words filled in), at character " +
                     std::to_string(fault.position + 1) + ": " + fault.message(),
          .excerpt = phrase.expansion,
          .caret = fault.position,
      });
    case fault_subject::text:
      break;
  }
  // compose passes no frame line while it expands the phrases. With an empty file name, the
  // message starts with the program's name instead of a place.
  if (!frame) {
    return format_diagnostic(diagnostic{.file = {}, .message = fault.message()});
  }
  // The fault belongs to the match against the whole line, so the caret stays at its first
  // character.
  return format_diagnostic(diagnostic{
      .file = frame->file_name,
      .line = frame->index + 1,
      .column = 1,
      .message = "matching phrase key " + quoted(entry.key) + " (" + place(phrase_table, entry) +
                 ") against this line: " + fault.message(),
      .excerpt = frame->text,
      .caret = 0,
  });
}

}  // namespace

std::string describe_expansion_fault(const expansion_error& error,
                                     const definition_table& word_table,
                                     const definition_table& phrase_table,
                                     const std::optional<frame_line>& frame) {
  // The word must be tested first: filling_fault dereferences it, while rewriting_fault never
  // looks at it.
  if (error.word() != nullptr) return filling_fault(error, word_table, phrase_table);
  return rewriting_fault(error, phrase_table, frame);
}

}  // namespace sakubun
