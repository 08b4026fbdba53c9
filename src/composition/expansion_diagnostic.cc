#include "expansion_diagnostic.h"

#include <utility>

#include "definition_file.h"
#include "diagnostic.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

[[nodiscard]] std::string place(const definition_table& table, const definition_entry& entry) {
  return table.file_name + ":" + std::to_string(entry.line_index + 1);
}

// The key's definition line, where a fault met while matching it against other text lies
// as much as in that text.
[[nodiscard]] source_place key_place(const definition_table& table, const definition_entry& entry) {
  return {.file = table.file_name, .line = entry.line_index + 1, .column = 1};
}

// A fault inside a key or an alternative: point into the definition line it was written on.
[[nodiscard]] diagnostic in_definition(const definition_table& table, const definition_entry& entry,
                                       std::size_t column, std::string message) {
  return diagnostic{
      .file = table.file_name,
      .line = entry.line_index + 1,
      .column = column + 1,
      .message = std::move(message),
      .excerpt = definition_line(entry),
      .caret = column,
  };
}

// Faults while a word key is applied to a phrase that is being filled.
[[nodiscard]] diagnostic filling_fault(const expansion_error& error,
                                       const definition_table& word_table,
                                       const definition_table& phrase_table) {
  const substitution_fault& fault = error.fault();
  const definition_entry& word = *error.word();
  const expansion_entry& phrase = error.phrase();
  switch (fault.subject) {
    case fault_subject::key:
      return in_definition(word_table, word, fault.position,
                           // TRANSLATORS: {0} is the fault, such as: multiple repeat "*"
                           // xgettext:python-brace-format
                           format_message(tr("in word key: {0}"), {fault.message()}));
    case fault_subject::replacement:
      return in_definition(
          word_table, word, alternative_column(word, error.word_choice()) + fault.position,
          // TRANSLATORS: {0} is the word's number among the key's words
          // (from 1), {1} the key, {2} the fault.
          // xgettext:python-brace-format
          format_message(tr("in word {0} of key \"{1}\": {2}"),
                         {std::to_string(error.word_choice() + 1), word.key, fault.message()}));
    case fault_subject::text:
      break;
  }
  diagnostic matching = in_definition(
      phrase_table, *phrase.phrase, alternative_column(*phrase.phrase, phrase.phrase_choice),
      // TRANSLATORS: {0} is the word key, {1} where it is defined (file:line),
      // {2} the fault.
      // xgettext:python-brace-format
      format_message(tr("matching word key \"{0}\" ({1}) against this phrase: {2}"),
                     {word.key, place(word_table, word), fault.message()}));
  matching.related = key_place(word_table, word);
  return matching;
}

// Faults while a phrase key is applied to a frame line.
[[nodiscard]] diagnostic rewriting_fault(const expansion_error& error,
                                         const definition_table& phrase_table,
                                         const std::optional<frame_line>& frame) {
  const substitution_fault& fault = error.fault();
  const expansion_entry& phrase = error.phrase();
  const definition_entry& entry = *phrase.phrase;
  switch (fault.subject) {
    case fault_subject::key:
      return in_definition(phrase_table, entry, fault.position,
                           // TRANSLATORS: {0} is the fault, such as: multiple repeat "*"
                           // xgettext:python-brace-format
                           format_message(tr("in phrase key: {0}"), {fault.message()}));
    case fault_subject::replacement:
      if (!phrase.filled) {
        // The expansion is the phrase exactly as written: point into its line.
        return in_definition(
            phrase_table, entry, alternative_column(entry, phrase.phrase_choice) + fault.position,
            // TRANSLATORS: {0} is the phrase's number among the key's phrases
            // (from 1), {1} the key, {2} the fault.
            // xgettext:python-brace-format
            format_message(tr("in phrase {0} of key \"{1}\": {2}"),
                           {std::to_string(phrase.phrase_choice + 1), entry.key, fault.message()}));
      }
      // Words have gone into the phrase: only the filled text shows where the fault is.
      return diagnostic{
          .file = phrase_table.file_name,
          .line = entry.line_index + 1,
          .column = 0,
          // TRANSLATORS: {0} is the phrase key, {1} the phrase's number among its phrases (from
          // 1), {2} the character's number in the filled phrase (from 1), {3} the fault.
          // xgettext:python-brace-format
          .message = format_message(tr("in the expansion of phrase key \"{0}\" (phrase {1} with "
                                       "its words filled in), at character {2}: {3}"),
                                    {entry.key, std::to_string(phrase.phrase_choice + 1),
                                     std::to_string(fault.position + 1), fault.message()}),
          .excerpt = std::string(phrase.expansion),
          .caret = fault.position,
      };
    case fault_subject::text:
      break;
  }
  if (!frame) {
    return diagnostic{.message = fault.message(), .related = key_place(phrase_table, entry)};
  }
  return diagnostic{
      .file = std::string(frame->file_name),
      .line = frame->index + 1,
      .column = 1,
      // TRANSLATORS: {0} is the phrase key, {1} where it is defined (file:line), {2} the fault.
      // xgettext:python-brace-format
      .message = format_message(tr("matching phrase key \"{0}\" ({1}) against this line: {2}"),
                                {entry.key, place(phrase_table, entry), fault.message()}),
      .excerpt = std::string(frame->text),
      .caret = 0,
      .related = key_place(phrase_table, entry),
  };
}

}  // namespace

diagnostic describe_expansion_fault(const expansion_error& error,
                                    const definition_table& word_table,
                                    const definition_table& phrase_table,
                                    const std::optional<frame_line>& frame) {
  if (error.word() != nullptr) return filling_fault(error, word_table, phrase_table);
  return rewriting_fault(error, phrase_table, frame);
}

}  // namespace sakubun
