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
    if (surplus == 0 || bits <= limit) return static_cast<std::size_t>(bits % n);
  }
}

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
  table.entries.reserve(phrase_table.entries.size());
  std::string scratch;
  for (const definition_entry& phrase : phrase_table.entries) {
    expansion_entry entry;
    entry.phrase = &phrase;
    entry.phrase_choice = choose_uniform(phrase.alternatives.size(), random);
    entry.expansion = phrase.alternatives[entry.phrase_choice];
    for (const definition_entry& word : word_table.entries) {
      const std::size_t word_choice = choose_uniform(word.alternatives.size(), random);
      try {
        if (engine.substitute_all_into(word.key, word.alternatives[word_choice], entry.expansion,
                                       scratch)) {
          entry.filled = true;
        }
      } catch (const substitution_error& error) {
        throw expansion_error(error.fault(), entry, &word, word_choice);
      }
      std::swap(entry.expansion, scratch);
    }
    table.entries.push_back(std::move(entry));
  }
  return table;
}

std::string rewrite_line(std::string_view line, const expansion_table& expansions,
                         substitution_engine& engine) {
  std::string text(line);
  std::string scratch;
  for (const expansion_entry& entry : expansions.entries) {
    try {
      engine.substitute_all_into(entry.phrase->key, entry.expansion, text, scratch);
    } catch (const substitution_error& error) {
      throw expansion_error(error.fault(), entry, nullptr, 0);
    }
    std::swap(text, scratch);
  }
  return text;
}

}  // namespace sakubun
