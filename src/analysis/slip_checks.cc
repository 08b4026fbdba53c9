#include "slip_checks.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bracket_pairs.h"
#include "byte_search.h"
#include "composition.h"
#include "key_matches.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

constexpr std::string_view ideographic_space = "\u3000";

// The lines of `text`, each with its LF when `keep_line_feeds` (as the engine rewrites a frame
// line) or without it (as a definition line is shown). No line follows a last LF.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text,
                                                        bool keep_line_feeds) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    if (!keep_line_feeds && line.ends_with('\n')) line.remove_suffix(1);
    lines.push_back(line);
    start = end;
  }
  return lines;
}

[[nodiscard]] std::vector<std::string_view> keys_of(const definition_table& table) {
  std::vector<std::string_view> keys;
  keys.reserve(table.entries.size());
  for (const definition_entry& entry : table.entries) keys.push_back(entry.key);
  return keys;
}

// Every alternative of the file: the texts in which a key must stand to be replaced, besides
// the frame's lines for a phrase key. (Those of a line whose key is defined again later are
// among them, though never drawn; that key gets a note of its own.)
[[nodiscard]] std::span<const std::string_view> alternatives_of(const definition_table& table) {
  if (!table.source) return {};
  return table.source->alternatives;
}

// The notes on one definition file, each at a line of it. The table's keys and alternatives
// view the file's text, and so do its lines here, so an offset into a line is a difference of
// pointers.
class file_notes {
 public:
  explicit file_notes(const definition_table& table) : table_(table) {}

  [[nodiscard]] const definition_table& table() const { return table_; }
  /// The file's lines, split when first asked for: a large file with no note is not.
  [[nodiscard]] const std::vector<std::string_view>& lines() {
    if (!split_ && table_.source) lines_ = split_lines(table_.source->text.view(), false);
    split_ = true;
    return lines_;
  }
  /// A note at the character that starts `at`, a view into line `line_index`.
  void add(std::size_t line_index, std::string_view at, std::string message) {
    add(line_index, static_cast<std::size_t>(at.data() - lines()[line_index].data()),
        std::move(message));
  }

  /// A note at byte `offset` of line `line_index`.
  void add(std::size_t line_index, std::size_t offset, std::string message) {
    const std::string_view line = lines()[line_index];
    const std::size_t caret = count_characters(line.substr(0, offset));
    notes_.push_back(diagnostic{
        .file = table_.file_name,
        .line = line_index + 1,
        .column = caret + 1,
        .message = std::move(message),
        .excerpt = std::string(line),
        .caret = caret,
        .kind = diagnostic_kind::note,
    });
  }

  /// The notes by line and column; of two at one place, the one found first comes first.
  void move_sorted_into(std::vector<diagnostic>& out) {
    std::stable_sort(notes_.begin(), notes_.end(), [](const diagnostic& a, const diagnostic& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    std::move(notes_.begin(), notes_.end(), std::back_inserter(out));
    notes_.clear();
  }

 private:
  const definition_table& table_;
  std::vector<std::string_view> lines_;
  bool split_ = false;
  std::vector<diagnostic> notes_;
};

// Words are put in only inside the drawn phrases: a word key in the frame stays as written
// wherever no phrase key replaces it. Each such key is noted at the first frame line that
// keeps it; with a composition at hand, that is a line whose rewritten text still holds it.
// The keys are searched for as the composition compiled them, where it did.
void note_word_keys_left_in_frame(file_notes& notes, const definition_table& phrases,
                                  std::string_view frame, std::span<const std::string_view> keys,
                                  substitution_engine& engine, const expansion_table* composed) {
  if (keys.empty() || frame.empty()) return;
  // Where each key is kept, by frame line; a key with a phrase key written the same is left
  // alone without a composition, which alone tells whether that phrase key takes it away.
  std::vector<std::optional<std::size_t>> kept_at(keys.size());
  std::vector<bool> settled(keys.size(), false);
  std::size_t unsettled = keys.size();
  if (composed == nullptr) {
    std::unordered_set<std::string_view> phrase_keys;
    for (const definition_entry& entry : phrases.entries) phrase_keys.insert(entry.key);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!phrase_keys.contains(keys[i])) continue;
      settled[i] = true;
      --unsettled;
    }
    if (unsettled == 0) return;
  }
  key_search search = composed != nullptr && composed->word_keys
                          ? search_with(composed->word_keys, keys)
                          : search_for_keys(engine, keys);
  std::size_t counted_to = 0;  // the lines before it are counted
  std::size_t lines_before = 0;
  std::string rewritten;
  for_each_line_with_keys(
      search, frame, settled,
      [&](std::size_t start, std::string_view line, std::span<const std::size_t> found) {
        bool rewrite_tried = false;
        bool rewrite_failed = false;
        for (const std::size_t i : found) {
          if (settled[i]) continue;
          if (composed != nullptr) {
            // The line once the phrase keys have rewritten it, made when a key first needs it.
            if (!rewrite_tried) {
              rewrite_tried = true;
              try {
                rewritten = rewrite_line(line, *composed, engine);
              } catch (const expansion_error&) {
                // The composition rewrote every line, so this is never reached; a line that
                // cannot be rewritten keeps nothing to note.
                rewrite_failed = true;
              }
            }
            const std::string_view texts[] = {rewritten};
            if (rewrite_failed || !find_first_text(engine, keys[i], texts)) continue;
          }
          lines_before += static_cast<std::size_t>(
              std::count(frame.begin() + static_cast<std::ptrdiff_t>(counted_to),
                         frame.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
          counted_to = start;
          kept_at[i] = lines_before;
          settled[i] = true;
          --unsettled;
        }
        return unsettled > 0;
      });
  const auto& words = notes.table().entries;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!kept_at[i]) continue;
    notes.add(words[i].line_index, std::size_t{0},
              // TRANSLATORS: {0} is a word key; {1} is 構文２.txt and {2} a line number in it;
              // {3} is 構文.txt.
              // xgettext:python-brace-format
              format_message(
                  tr("the word key \"{0}\" stands in {1} (line {2}), and words are put "
                     "in only inside phrases: there it stays as written. Put it into "
                     "a phrase in {3}, or define it as a phrase key there"),
                  {keys[i], frame_file_name, std::to_string(*kept_at[i] + 1), phrase_file_name}));
  }
}

// "、" and "，" are what Japanese input types for ","; in a list they separate nothing.
void note_single_words_with_japanese_commas(file_notes& notes) {
  for (const definition_entry& entry : notes.table().entries) {
    if (entry.alternatives.size() != 1) continue;
    const std::string_view word = entry.alternatives.front();
    const std::size_t at = std::min(word.find("、"), word.find("，"));
    if (at == std::string_view::npos) continue;
    notes.add(entry.line_index, word.substr(at),
              // TRANSLATORS: {0} is a word key, {1} its only word, {2} the character "、" or
              // "，" found in it.
              // xgettext:python-brace-format
              format_message(tr("the word key \"{0}\" has a single word, \"{1}\", which holds "
                                "\"{2}\": words are separated only by the half-width \",\". If "
                                "these are meant as separate words, write \",\" between them "
                                "with Japanese input off (the 半角/全角 key)"),
                             {entry.key, word, word.substr(at, std::string_view("、").size())}));
  }
}

// A space at either end of a key, or a full-width one anywhere, is part of the key; when the
// key then matches nothing, the space is what keeps it from matching.
void note_spaces_in_unused_keys(file_notes& notes, std::span<const key_presence> usage) {
  if (std::find(usage.begin(), usage.end(), key_presence::absent) == usage.end()) return;
  const auto& entries = notes.table().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (usage[i] != key_presence::absent) continue;
    const std::string_view key = entries[i].key;
    const std::size_t wide = key.find(ideographic_space);
    const std::size_t trailing =
        key.ends_with(' ') ? key.find_last_not_of(' ') + 1 : std::string_view::npos;
    std::string_view message;
    std::size_t at = std::min(wide, trailing);
    if (key.starts_with(' ')) {
      at = 0;
      // TRANSLATORS: {0} is the key as written, with its spaces.
      // xgettext:python-brace-format
      message =
          tr("the key \"{0}\" starts with a half-width space, which is part of the key, "
             "and the key matches no text it is applied to: remove the space at the "
             "start of the line");
    } else if (at == std::string_view::npos) {
      continue;
    } else if (at == wide) {
      // TRANSLATORS: {0} is the key as written, with its spaces.
      // xgettext:python-brace-format
      message =
          tr("the key \"{0}\" holds a full-width space (U+3000), which is part of the key, "
             "and the key matches no text it is applied to: remove the space, unless the "
             "texts are to hold it too");
    } else {
      // TRANSLATORS: {0} is the key as written, with its spaces.
      // xgettext:python-brace-format
      message =
          tr("the key \"{0}\" ends with a half-width space, which is part of the key, and "
             "the key matches no text it is applied to: remove the space before the \":\"");
    }
    notes.add(entries[i].line_index, at, format_message(message, {key}));
  }
}

// Listing an alternative twice doubles its chance, which may be meant, but more often it is
// a copy left over; the second place of each repeated alternative gets the note.
void note_repeated_alternatives(file_notes& notes) {
  const auto note = [&notes](const definition_entry& entry, std::size_t first, std::size_t i) {
    const std::string_view alternative = entry.alternatives[i];
    notes.add(entry.line_index, alternative,
              // TRANSLATORS: {0} is an alternative, {1} and {2} its numbers in the list
              // counted from 1.
              // xgettext:python-brace-format
              format_message(tr("the alternative \"{0}\" stands twice in this list "
                                "(alternatives {1} and {2}), so it is drawn twice as often as "
                                "each of the others: remove one, unless that is meant"),
                             {alternative, std::to_string(first + 1), std::to_string(i + 1)}));
  };
  // A short list is compared pair by pair: a map for each of a million short lists would
  // cost more than the lists.
  constexpr std::size_t short_list = 16;
  struct sighting {
    std::size_t first = 0;  ///< the alternative's first number in the list
    std::size_t times = 0;
  };
  for (const definition_entry& entry : notes.table().entries) {
    const auto& list = entry.alternatives;
    if (list.size() < 2) continue;
    if (list.size() == 2) {
      // The most common list of more than one.
      if (list[0] == list[1]) note(entry, 0, 1);
      continue;
    }
    if (list.size() <= short_list) {
      for (std::size_t i = 1; i < list.size(); ++i) {
        std::size_t earlier = 0;
        std::size_t first = 0;
        for (std::size_t j = 0; j < i; ++j) {
          if (list[j] != list[i]) continue;
          if (earlier++ == 0) first = j;
        }
        if (earlier == 1) note(entry, first, i);
      }
      continue;
    }
    // One map per list: clearing a map that one long list made large would cost its size
    // again for every key after it.
    std::unordered_map<std::string_view, sighting> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
      sighting& s = seen.try_emplace(list[i], sighting{i, 0}).first->second;
      if (++s.times == 2) note(entry, s.first, i);
    }
  }
}

// A key defined again takes the alternatives of its later line: those of the earlier line are
// never drawn.
void note_redefined_keys(file_notes& notes) {
  const definition_table& table = notes.table();
  for (const definition_table::redefinition& again : table.redefinitions) {
    const std::string_view key = table.entries[again.entry].key;
    notes.add(again.line_index, std::size_t{0},
              // TRANSLATORS: {0} is a key, {1} the number of the line that defined it before.
              // xgettext:python-brace-format
              format_message(tr("the key \"{0}\" is defined again here, after line {1}: only the "
                                "alternatives of this line are drawn, those of line {1} never. "
                                "Put all of them into one line and remove the other"),
                             {key, std::to_string(again.earlier_line + 1)}));
  }
}

[[nodiscard]] std::string bracket_message(std::string_view key, const bracket_slip& slip) {
  switch (slip.what) {
    case bracket_slip::kind::wrong_close:
      // TRANSLATORS: {0} is a key, {1} its opening bracket, {2} its last character, {3} the
      // closing bracket the other keys have.
      // xgettext:python-brace-format
      return format_message(tr("the key \"{0}\" opens with \"{1}\" but ends with \"{2}\", where "
                               "the other keys close \"{1}\" with \"{3}\": put \"{3}\" in place of "
                               "\"{2}\""),
                            {key, slip.other_end, slip.written, slip.expected});
    case bracket_slip::kind::wrong_open:
      // TRANSLATORS: {0} is a key, {1} its closing bracket, {2} its opening bracket, {3} the
      // opening bracket the other keys have.
      // xgettext:python-brace-format
      return format_message(tr("the key \"{0}\" ends with \"{1}\" but opens with \"{2}\", where "
                               "the other keys that end with \"{1}\" open with \"{3}\": put "
                               "\"{3}\" in place of \"{2}\""),
                            {key, slip.other_end, slip.written, slip.expected});
    case bracket_slip::kind::missing_close:
      // TRANSLATORS: {0} is a key, {1} its opening bracket, {2} the closing one the other
      // keys have.
      // xgettext:python-brace-format
      return format_message(tr("the key \"{0}\" opens with \"{1}\" and has no \"{2}\" to close "
                               "it, as the other keys have: add \"{2}\" at its end"),
                            {key, slip.other_end, slip.expected});
  }
  return {};
}

// The keys of the same file say best what the writer meant there (【花】 among the words,
// 〈題〉 among the phrases); the keys of both files, when this file's say nothing.
void note_broken_brackets(file_notes& notes, const bracket_habits& this_file,
                          const bracket_habits& both_files) {
  for (const definition_entry& entry : notes.table().entries) {
    const std::optional<bracket_slip> slip = this_file.find_slip(entry.key, both_files);
    if (!slip) continue;
    notes.add(entry.line_index, slip->offset, bracket_message(entry.key, *slip));
  }
}

// A key that a space could keep from matching: one with a half-width space at either end
// or a full-width space anywhere. Only those are searched for in the texts it applies to.
[[nodiscard]] bool may_be_spoilt_by_space(std::string_view key) {
  return key.starts_with(' ') || key.ends_with(' ') ||
         key.find(ideographic_space) != std::string_view::npos;
}

// Whether a key of `table` may hold a space: its file holds a half-width or a full-width one.
// Most files hold neither, and are then looked through once rather than key by key.
[[nodiscard]] bool may_hold_spaced_keys(const definition_table& table) {
  if (!table.source) return true;
  const std::string_view text = table.source->text.view();
  return find_byte(text, 0, ' ') != std::string_view::npos ||
         find_text(text, ideographic_space, 0) != std::string_view::npos;
}

// Where each key of `table` with a space stands (absent, found, …); `unknown` for the keys
// without one, which need no search.
[[nodiscard]] std::vector<key_presence> presence_of_spaced_keys(
    substitution_engine& engine, const definition_table& table,
    std::span<const std::string_view> keys, text_lists texts) {
  std::vector<key_presence> presence(keys.size(), key_presence::unknown);
  if (!may_hold_spaced_keys(table)) return presence;
  std::vector<std::string_view> spaced;
  std::vector<std::size_t> spaced_at;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!may_be_spoilt_by_space(keys[i])) continue;
    spaced.push_back(keys[i]);
    spaced_at.push_back(i);
  }
  if (spaced.empty()) return presence;
  const std::vector<key_presence> found = find_matching_keys(engine, spaced, texts);
  for (std::size_t j = 0; j < spaced.size(); ++j) presence[spaced_at[j]] = found[j];
  return presence;
}

}  // namespace

std::vector<diagnostic> find_slips(const definition_table& words, const definition_table& phrases,
                                   std::string_view frame, substitution_engine& engine,
                                   const expansion_table* composed) {
  const std::vector<std::string_view> word_keys = keys_of(words);
  const std::vector<std::string_view> phrase_keys = keys_of(phrases);
  // Word keys are applied to phrases and to the words they bring in; phrase keys to the
  // frame, the phrases and the words. Only a key with a space is looked for there.
  const std::vector<key_presence> words_found = presence_of_spaced_keys(
      engine, words, word_keys, {alternatives_of(phrases), alternatives_of(words)});
  std::vector<std::string_view> frame_lines;
  if (may_hold_spaced_keys(phrases) &&
      std::any_of(phrase_keys.begin(), phrase_keys.end(), may_be_spoilt_by_space)) {
    frame_lines = split_lines(frame, true);
  }
  const std::vector<key_presence> phrases_found =
      presence_of_spaced_keys(engine, phrases, phrase_keys,
                              {frame_lines, alternatives_of(phrases), alternatives_of(words)});

  const bracket_habits word_habits(word_keys);
  const bracket_habits phrase_habits(phrase_keys);
  const bracket_habits both_files = word_habits.with(phrase_habits);

  std::vector<diagnostic> out;
  file_notes word_notes(words);
  note_word_keys_left_in_frame(word_notes, phrases, frame, word_keys, engine, composed);
  note_single_words_with_japanese_commas(word_notes);
  note_spaces_in_unused_keys(word_notes, words_found);
  note_repeated_alternatives(word_notes);
  note_redefined_keys(word_notes);
  note_broken_brackets(word_notes, word_habits, both_files);
  word_notes.move_sorted_into(out);

  file_notes phrase_notes(phrases);
  note_spaces_in_unused_keys(phrase_notes, phrases_found);
  note_repeated_alternatives(phrase_notes);
  note_redefined_keys(phrase_notes);
  note_broken_brackets(phrase_notes, phrase_habits, both_files);
  phrase_notes.move_sorted_into(out);
  return out;
}

}  // namespace sakubun
