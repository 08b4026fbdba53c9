#include "expansion.h"

#include <utility>

#include "message_format.h"
#include "translation.h"

namespace sakubun {

expansion_error::expansion_error(substitution_fault fault, const expansion_entry& phrase,
                                 std::string expansion, const definition_entry* word,
                                 std::size_t word_choice)
    : std::runtime_error(fault.message()),
      fault_(std::move(fault)),
      expansion_(std::make_shared<const std::string>(std::move(expansion))),
      phrase_(phrase),
      word_(word),
      word_choice_(word_choice) {
  phrase_.expansion = *expansion_;
}

namespace {

// A limit in words: "256 MiB", or the bytes when that is not a whole number of MiB.
std::string size_in_words(std::size_t bytes) {
  constexpr std::size_t mib = std::size_t{1} << 20;
  // xgettext:python-brace-format
  if (bytes % mib == 0) return format_message(tr("{0} MiB"), {std::to_string(bytes / mib)});
  // xgettext:python-brace-format
  return format_message(tr("{0} bytes"), {grouped_digits(bytes)});
}

// Says which text grew too large and what the limit is; other faults stay as they are.
substitution_fault with_text_named(substitution_fault fault, std::string_view text,
                                   std::string_view limit) {
  if (fault.kind == fault_kind::text_too_large) {
    // TRANSLATORS: {0} names the text, {1} says what size it would reach, {2} gives the
    // limit; e.g. "the line being rewritten would reach 200 bytes; phrases may add at most
    // 128 MiB to one line".
    // xgettext:python-brace-format
    fault.detail = format_message(tr("{0} {1}; {2}"), {text, fault.detail, limit});
  }
  return fault;
}

}  // namespace

expansion_table expand_phrases(const definition_table& phrase_table,
                               const definition_table& word_table, substitution_engine& engine,
                               const random_bits& random, expansion_observer* observer) {
  expansion_table table;
  if (phrase_table.entries.empty()) return table;
  table.entries.reserve(phrase_table.entries.size());

  table.word_keys = std::make_shared<substitution_sequence>(
      engine, word_table.entries.size(), [&](std::size_t w) {
        const definition_entry& word = word_table.entries[w];
        return substitution_sequence::rule{word.key, word.alternatives};
      });
  substitution_sequence& words = *table.word_keys;
  words.observe(observer);
  std::vector<std::size_t> word_choices(word_table.entries.size());
  // Every word key is drawn for by every phrase key: the limit of fair draws is worked out once.
  std::vector<std::uint64_t> highest_draws(word_table.entries.size());
  for (std::size_t w = 0; w < highest_draws.size(); ++w) {
    highest_draws[w] = highest_fair_draw(word_table.entries[w].alternatives.size());
  }
  // One draw per word key, made just before the key is applied, as the rule requires. Where
  // the word is not needed (the key is in no phrase and cannot be faulty) the draw is made
  // all the same, and only the index is not worked out.
  auto draw_word = [&](std::size_t w) {
    word_choices[w] = static_cast<std::size_t>(fair_draw(random, highest_draws[w]) %
                                               word_table.entries[w].alternatives.size());
    return word_choices[w];
  };
  auto pass_over_words = [&](std::size_t first, std::size_t last) {
    for (std::size_t w = first; w < last; ++w) (void)fair_draw(random, highest_draws[w]);
  };

  // What words may add to the phrases, all of them together: every expansion is kept until
  // the last line is written.
  const std::size_t max_growth = engine.limits().max_growth;
  std::size_t growth_left = max_growth;
  std::string text;  // the phrase being filled
  for (const definition_entry& phrase : phrase_table.entries) {
    expansion_entry entry;
    entry.phrase = &phrase;
    entry.phrase_choice = choose_uniform(phrase.alternatives.size(), random);
    const std::string_view drawn = phrase.alternatives[entry.phrase_choice];
    text.assign(drawn);
    if (observer != nullptr) observer->phrase_drawn(table.entries.size(), entry.phrase_choice);
    try {
      entry.filled = words.apply(draw_word, pass_over_words, text,
                                 grown_size_limit(drawn.size(), growth_left));
    } catch (const substitution_sequence_error& error) {
      entry.filled = text != drawn;
      throw expansion_error(
          with_text_named(error.fault(), tr("the phrase being filled"),
                          // TRANSLATORS: {0} is a size, such as "128 MiB".
                          // xgettext:python-brace-format
                          format_message(tr("words may add at most {0} to the phrases of a run"),
                                         {size_in_words(max_growth)})),
          entry, std::move(text), &word_table.entries[error.rule()], word_choices[error.rule()]);
    }
    if (entry.filled) {
      entry.expansion = table.filled_texts.keep(text);
      if (text.size() > drawn.size()) growth_left -= text.size() - drawn.size();
    } else {
      entry.expansion = drawn;
    }
    if (observer != nullptr) observer->phrase_filled(table.entries.size(), entry.expansion);
    table.entries.push_back(entry);
  }
  words.observe(nullptr);
  table.word_key_matched.resize(word_table.entries.size());
  for (std::size_t w = 0; w < word_table.entries.size(); ++w) {
    table.word_key_matched[w] = words.has_matched(w);
  }
  return table;
}

bool word_key_matched(const expansion_table& expansions, std::size_t i) {
  return i < expansions.word_key_matched.size() && expansions.word_key_matched[i];
}

bool phrase_key_matched(const expansion_table& expansions, std::size_t i) {
  // No rewriter yet: no frame line has been rewritten.
  return expansions.rewriter && i < expansions.entries.size() &&
         expansions.rewriter->has_matched(i);
}

namespace {

// The phrase keys with their expansions, made on first use for `engine`.
substitution_sequence& rewriter_of(const expansion_table& expansions, substitution_engine& engine) {
  if (!expansions.rewriter || expansions.rewriter_engine != &engine) {
    expansions.rewriter = std::make_shared<substitution_sequence>(
        engine, expansions.entries.size(), [&](std::size_t p) {
          const expansion_entry& entry = expansions.entries[p];
          return substitution_sequence::rule{
              entry.phrase->key, std::span<const std::string_view>(&entry.expansion, 1)};
        });
    expansions.rewriter_engine = &engine;
  }
  return *expansions.rewriter;
}

}  // namespace

std::size_t first_possible_rewrite(std::string_view lines, const expansion_table& expansions,
                                   substitution_engine& engine) {
  return rewriter_of(expansions, engine).first_possible_match(lines);
}

void rewrite_line_in_place(std::string& text, const expansion_table& expansions,
                           substitution_engine& engine, expansion_observer* observer,
                           std::size_t no_match_before) {
  substitution_sequence& rewriter = rewriter_of(expansions, engine);
  const std::size_t max_growth = engine.limits().max_growth;
  rewriter.observe(observer);
  if (observer != nullptr) observer->line_started(text);
  try {
    rewriter.apply(text, grown_size_limit(text.size(), max_growth), no_match_before);
  } catch (const substitution_sequence_error& error) {
    const expansion_entry& entry = expansions.entries[error.rule()];
    throw expansion_error(
        with_text_named(error.fault(), tr("the line being rewritten"),
                        // TRANSLATORS: {0} is a size, such as "128 MiB".
                        // xgettext:python-brace-format
                        format_message(tr("phrases may add at most {0} to one line"),
                                       {size_in_words(max_growth)})),
        entry, std::string(entry.expansion), nullptr, 0);
  }
}

bool can_rewrite_lines_in_place(const expansion_table& expansions, substitution_engine& engine) {
  return rewriter_of(expansions, engine).can_apply_to_lines();
}

bool rewriting_leaves_line_ends_alone(const expansion_table& expansions,
                                      substitution_engine& engine) {
  return rewriter_of(expansions, engine).leaves_line_ends_alone();
}

bool rewrite_lines_in_place(std::string& text, const expansion_table& expansions,
                            substitution_engine& engine) {
  substitution_sequence& rewriter = rewriter_of(expansions, engine);
  // A line never grows by more than the size of all the lines together: while that stays
  // within max_growth, so does every line's growth.
  const std::size_t max_growth = engine.limits().max_growth;
  if (text.size() > max_growth) return false;
  rewriter.observe(nullptr);
  try {
    rewriter.apply_to_lines(text, max_growth);
  } catch (const substitution_sequence_error&) {
    return false;
  }
  return true;
}

std::string rewrite_line(std::string_view line, const expansion_table& expansions,
                         substitution_engine& engine) {
  std::string text(line);
  rewrite_line_in_place(text, expansions, engine);
  return text;
}

}  // namespace sakubun
