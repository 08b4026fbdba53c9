// Composes the text: draws a phrase for every phrase key, fills its word keys with drawn
// words, and puts the filled phrases into the frame lines.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "definition_table.h"
#include "random_draw.h"
#include "substitution.h"
#include "substitution_fault.h"
#include "substitution_observer.h"
#include "substitution_sequence.h"
#include "text_store.h"

namespace sakubun {

/// What a caller may watch of a composition: the tables, each phrase drawn and filled, each
/// line rewritten, and through substitution_observer every key applied and what each of its
/// matches wrote. The rules of the substitution_observer calls are the word keys while a phrase
/// is filled (between phrase_drawn and phrase_filled) and the phrase keys while a line is
/// rewritten (after line_started).
class expansion_observer : public substitution_observer {
 public:
  /// The tables the composition draws from; they outlive every other call.
  virtual void tables_loaded(const definition_table& words, const definition_table& phrases) = 0;
  /// Phrase key `phrase` drew its alternative number `choice`; its words follow.
  virtual void phrase_drawn(std::size_t phrase, std::size_t choice) = 0;
  /// The phrase's words are in: `expansion` is what stands for the key from now on.
  virtual void phrase_filled(std::size_t phrase, std::string_view expansion) = 0;
  /// A frame line is about to be rewritten.
  virtual void line_started(std::string_view line) = 0;
};

/// A phrase key with the one text that stands for it during the run.
struct expansion_entry {
  const definition_entry* phrase = nullptr;  ///< the phrase key and where it is defined
  std::size_t phrase_choice = 0;             ///< which of its alternatives was drawn
  bool filled = false;  ///< a word key matched, so the text is no longer the phrase as written
  /// The drawn phrase as written, or its filled text, which the expansion table keeps.
  std::string_view expansion;
};

/// The phrase keys in table order, each with its expansion. Points into the phrase table,
/// which must outlive it.
struct expansion_table {
  std::vector<expansion_entry> entries;
  text_store filled_texts;  ///< the expansions that words went into

  /// The phrase keys with their expansions as one sequence, built on the first rewritten
  /// line and kept for the others (entries must not change after that).
  mutable std::shared_ptr<substitution_sequence> rewriter;
  mutable const substitution_engine* rewriter_engine = nullptr;

  /// Per word key, in table order: whether it matched in at least one drawn phrase.
  std::vector<bool> word_key_matched;

  /// The word keys as the phrases were filled with them, compiled through the engine that
  /// filled them, for searches of other texts afterwards (find_matching_rules); null when
  /// there were no phrase keys to fill.
  std::shared_ptr<substitution_sequence> word_keys;
};

/// Whether word key `i` matched in at least one drawn phrase.
[[nodiscard]] bool word_key_matched(const expansion_table& expansions, std::size_t i);

/// Whether phrase key `i` matched in at least one of the frame lines rewritten so far.
[[nodiscard]] bool phrase_key_matched(const expansion_table& expansions, std::size_t i);

/// A substitution fault together with the definitions that were being applied, so that
/// the caller can point into the file the faulty text came from.
class expansion_error : public std::runtime_error {
 public:
  /// `expansion` is the text of the phrase key at the fault; the error keeps it, and the
  /// copy of `phrase` it holds views it.
  expansion_error(substitution_fault fault, const expansion_entry& phrase, std::string expansion,
                  const definition_entry* word, std::size_t word_choice);

  [[nodiscard]] const substitution_fault& fault() const noexcept { return fault_; }
  /// The phrase key being expanded, or being applied to a frame line.
  [[nodiscard]] const expansion_entry& phrase() const noexcept { return phrase_; }
  /// The word key being applied while a phrase is filled; null while a frame line is rewritten.
  [[nodiscard]] const definition_entry* word() const noexcept { return word_; }
  /// Which of the word key's alternatives had been drawn.
  [[nodiscard]] std::size_t word_choice() const noexcept { return word_choice_; }

 private:
  substitution_fault fault_;
  // Shared, so that copies of the error (as throwing makes) view the same text.
  std::shared_ptr<const std::string> expansion_;
  expansion_entry phrase_;
  const definition_entry* word_;
  std::size_t word_choice_;
};

/// Draws and fills one phrase for every phrase key. For each phrase key in order: one draw
/// among its phrases, then for each word key in order one draw among its words, whether or
/// not the key occurs in the phrase. Throws expansion_error on the first faulty key or word,
/// and when the words would add more than the engine's max_growth to the phrases together
/// (they are all kept for the run).
/// `observer`, if any, is told every draw and match.
[[nodiscard]] expansion_table expand_phrases(const definition_table& phrase_table,
                                             const definition_table& word_table,
                                             substitution_engine& engine, const random_bits& random,
                                             expansion_observer* observer = nullptr);

/// Applies every phrase key, in table order, with its expansion to one frame line (LF
/// included, if it has one). Throws expansion_error on the first faulty key or expansion,
/// and when the expansions would add more than the engine's max_growth to the line.
[[nodiscard]] std::string rewrite_line(std::string_view line, const expansion_table& expansions,
                                       substitution_engine& engine);

/// As rewrite_line, into `text` (which holds the line on entry), so that one buffer serves
/// every line.
/// `observer`, if any, is told every match. Where first_possible_rewrite told that no key
/// can match before `no_match_before` in the line, what stands before it is not looked at
/// again.
void rewrite_line_in_place(std::string& text, const expansion_table& expansions,
                           substitution_engine& engine, expansion_observer* observer = nullptr,
                           std::size_t no_match_before = 0);

/// Whether rewrite_lines_in_place may be used, and is worth using: rewriting many lines at
/// once changes each of them as rewrite_line would, since no phrase key can match across a
/// line's end and no expansion puts an LF inside a line; and the phrase keys are few.
[[nodiscard]] bool can_rewrite_lines_in_place(const expansion_table& expansions,
                                              substitution_engine& engine);

/// Whether rewriting leaves every line end where it was, so that each line comes out of
/// rewrite_line_in_place as one line: no phrase key can match across a line's end and no
/// expansion puts an LF inside a line.
[[nodiscard]] bool rewriting_leaves_line_ends_alone(const expansion_table& expansions,
                                                    substitution_engine& engine);

/// Where can_rewrite_lines_in_place holds: rewrites the lines in `text` (each ending with an
/// LF but perhaps the last) in place, as rewrite_line would each of them. False, with `text` left
/// in no useful state, where a fault may have come from a line: rewriting the lines one by
/// one then tells which line and what fault, if any.
[[nodiscard]] bool rewrite_lines_in_place(std::string& text, const expansion_table& expansions,
                                          substitution_engine& engine);

/// Where in `lines` (frame lines one after another) a phrase key may first match, or
/// lines.size() when none can: rewrite_line leaves every line wholly before it as it is. May
/// answer earlier, down to 0 (always before the first line has been rewritten), where
/// finding out would cost as much as rewriting.
[[nodiscard]] std::size_t first_possible_rewrite(std::string_view lines,
                                                 const expansion_table& expansions,
                                                 substitution_engine& engine);

}  // namespace sakubun
