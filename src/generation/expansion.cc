/*
 * Draws one alternative for each phrase, applies the word keys to it, and later rewrites frame
 * lines with the finished phrases. expand_phrases has to run first: from its table
 * rewrite_line_in_place builds a rewriter on first use, which stays in the table for later lines
 * and records which phrase keys have matched. A failed substitution leaves either stage as an
 * expansion_error that carries the phrase, and the word too if a word key failed.
 */
#include "expansion.h"

#include <limits>
#include <utility>

namespace sakubun {

std::size_t choose_uniform(std::size_t count, const random_bits& random) {
  const auto n = static_cast<std::uint64_t>(count);
  // 2^64 mod n: the values at the very top that would give the low indices one extra
  // chance each. Drawing again past them keeps every index equally likely.
  const std::uint64_t surplus = (std::uint64_t{0} - n) % n;
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - surplus;
  for (;;) {
    const std::uint64_t bits = random();
    // For 10 alternatives the surplus is 6, so the six highest values are drawn again; a power of
    // two has surplus 0 and takes its first draw.
    if (surplus == 0 || bits <= limit) return static_cast<std::size_t>(bits % n);
  }
}

// The base class is initialised first, so the message is read before `fault` is moved from. A null
// `word` means that a phrase key failed on a frame line.
expansion_error::expansion_error(substitution_fault fault, const expansion_entry& phrase,
                                 const definition_entry* word, std::size_t word_choice)
    : std::runtime_error(fault.message()),
      fault_(std::move(fault)),
      phrase_(phrase),
      word_(word),
      word_choice_(word_choice) {}

expansion_table expand_phrases(const definition_table& phrase_table,
                               const definition_table& word_table, substitution_engine& engine,
                               const random_bits& random) {
  expansion_table table;
  if (phrase_table.entries.empty()) return table;
  table.entries.reserve(phrase_table.entries.size());

  std::vector<substitution_sequence::rule> rules;
  rules.reserve(word_table.entries.size());
  for (const definition_entry& word : word_table.entries) {
    rules.push_back({word.key, {word.alternatives.begin(), word.alternatives.end()}});
  }
  substitution_sequence words(engine, std::move(rules));
  std::vector<std::size_t> word_choices(word_table.entries.size());
  // One draw per word key, made just before the key is applied, as the rule requires.
  auto draw_word = [&](std::size_t w) {
    word_choices[w] = choose_uniform(word_table.entries[w].alternatives.size(), random);
    return word_choices[w];
  };

  for (const definition_entry& phrase : phrase_table.entries) {
    expansion_entry entry;
    // The entry points into phrase_table, which must outlive the returned table and keep its
    // entries in place.
    entry.phrase = &phrase;
    entry.phrase_choice = choose_uniform(phrase.alternatives.size(), random);
    entry.expansion = phrase.alternatives[entry.phrase_choice];
    try {
      entry.filled = words.apply(draw_word, entry.expansion);
    } catch (const substitution_sequence_error& error) {
      // apply threw instead of returning, so the flag comes from comparing the text it left with
      // the alternative it started from.
      entry.filled = entry.expansion != phrase.alternatives[entry.phrase_choice];
      // Rules were added in entry order, so the failing rule's number also finds its word and that
      // word's latest draw.
      throw expansion_error(error.fault(), entry, &word_table.entries[error.rule()],
                            word_choices[error.rule()]);
    }
    table.entries.push_back(std::move(entry));
  }
  table.word_key_matched = words.matched_rules();
  return table;
}

bool word_key_matched(const expansion_table& expansions, std::size_t i) {
  return i < expansions.word_key_matched.size() && expansions.word_key_matched[i];
}

bool phrase_key_matched(const expansion_table& expansions, std::size_t i) {
  // No rewriter yet: no frame line has been rewritten.
  return expansions.rewriter && i < expansions.rewriter->matched_rules().size() &&
         expansions.rewriter->matched_rules()[i];
}

void rewrite_line_in_place(std::string& text, const expansion_table& expansions,
                           substitution_engine& engine) {
  // A different engine gets a new rewriter, and matches noted by the old one no longer show in
  // phrase_key_matched. Changed entries do not cause a rebuild, so the table must be complete
  // before the first line.
  if (!expansions.rewriter || expansions.rewriter_engine != &engine) {
    std::vector<substitution_sequence::rule> rules;
    rules.reserve(expansions.entries.size());
    for (const expansion_entry& entry : expansions.entries) {
      rules.push_back({entry.phrase->key, {entry.expansion}});
    }
    expansions.rewriter = std::make_shared<substitution_sequence>(engine, std::move(rules));
    expansions.rewriter_engine = &engine;
  }
  try {
    expansions.rewriter->apply(text);
  } catch (const substitution_sequence_error& error) {
    throw expansion_error(error.fault(), expansions.entries[error.rule()], nullptr, 0);
  }
}

std::string rewrite_line(std::string_view line, const expansion_table& expansions,
                         substitution_engine& engine) {
  std::string text(line);
  rewrite_line_in_place(text, expansions, engine);
  return text;
}

}  // namespace sakubun
