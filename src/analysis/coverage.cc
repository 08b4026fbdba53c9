#include "coverage.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "definition_file.h"
#include "input_lines.h"
#include "slip_checks.h"
#include "substitution.h"
#include "substitution_sequence.h"

namespace sakubun::analysis {
namespace {

// Counts the draws and matches of the compositions it watches. Between phrase_drawn and
// phrase_filled the rules are word keys; after line_started, phrase keys.
class use_counter final : public expansion_observer {
 public:
  use_counter(std::size_t words, std::size_t phrases)
      : word_matches_(words),
        phrase_matches_(phrases),
        word_matched_now_(words),
        phrase_matched_now_(phrases),
        phrase_choice_(phrases) {}

  void tables_loaded(const definition_table&, const definition_table&) override {}
  void phrase_drawn(std::size_t phrase, std::size_t choice) override {
    in_line_ = false;
    phrase_choice_[phrase] = choice;
  }
  void phrase_filled(std::size_t, std::string_view) override {}
  void line_started(std::string_view) override {
    in_line_ = true;
    line_matched_ = false;
  }
  void rule_started(std::size_t rule, std::size_t choice) override {
    if (!in_line_) word_draws_.push_back({rule, choice, false});
  }
  void matched(std::size_t, std::size_t, std::size_t, std::size_t,
               std::span<const written_piece>) override {
    ++matches_of_rule_;
  }
  [[nodiscard]] bool needs_pieces() const override { return false; }
  void rule_applied(std::size_t rule) override {
    if (in_line_) {
      phrase_matches_[rule] += std::exchange(matches_of_rule_, 0);
      phrase_matched_now_[rule] = true;
      line_matched_ = true;
    } else {
      word_matches_[rule] += std::exchange(matches_of_rule_, 0);
      word_matched_now_[rule] = true;
      word_draws_.back().used = true;
    }
  }

  /// Whether a phrase key matched in the line last started.
  [[nodiscard]] bool line_matched() const { return line_matched_; }

  /// Adds what this composition did to `words` and `phrases` (one entry per table entry, in
  /// the tables' order) and starts counting the next one.
  void finish_composition(std::vector<definition_use*>& words,
                          std::vector<definition_use*>& phrases) {
    for (const word_draw& draw : word_draws_) {
      alternative_use& use = words[draw.rule]->alternatives[draw.choice];
      ++use.drawn;
      if (draw.used) ++use.used;
    }
    word_draws_.clear();
    add(words, word_matches_, word_matched_now_);
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      alternative_use& use = phrases[p]->alternatives[phrase_choice_[p]];
      ++use.drawn;
      if (phrase_matched_now_[p]) ++use.used;
    }
    add(phrases, phrase_matches_, phrase_matched_now_);
  }

 private:
  struct word_draw {
    std::size_t rule, choice;
    bool used;
  };
  static void add(std::vector<definition_use*>& uses, std::vector<std::size_t>& matches,
                  std::vector<bool>& matched_now) {
    for (std::size_t i = 0; i < uses.size(); ++i) {
      uses[i]->matches += std::exchange(matches[i], 0);
      if (matched_now[i]) ++uses[i]->compositions_matched;
      matched_now[i] = false;
    }
  }

  std::vector<std::size_t> word_matches_, phrase_matches_;
  std::vector<bool> word_matched_now_, phrase_matched_now_;
  std::vector<std::size_t> phrase_choice_;
  std::vector<word_draw> word_draws_;
  std::size_t matches_of_rule_ = 0;
  bool in_line_ = false;
  bool line_matched_ = false;
};

// Notes which rules were applied, and nothing else.
class applied_rules final : public substitution_observer {
 public:
  std::vector<std::size_t> rules;
  void rule_started(std::size_t, std::size_t) override {}
  void matched(std::size_t, std::size_t, std::size_t, std::size_t,
               std::span<const written_piece>) override {}
  [[nodiscard]] bool needs_pieces() const override { return false; }
  void rule_applied(std::size_t rule) override { rules.push_back(rule); }
};

// Appends one entry per line of the table's file to `lines`: the entries where they stand, and
// the lines whose key was defined again later with the line that replaced them. `of_entry`
// gets where each entry of the table went in `lines`.
void add_definitions(const definition_table& table, std::string_view file,
                     std::vector<definition_use>& lines, std::vector<std::size_t>& of_entry) {
  const std::size_t first = lines.size();
  const std::string_view text = table.source ? table.source->text.view() : std::string_view();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    const std::string_view line = text.substr(start, end - start);
    lines.push_back({file,
                     lines.size() - first + 1,
                     std::string(line.substr(0, line.find(':'))),
                     0,
                     0,
                     {},
                     std::nullopt});
    start = end + 1;
  }
  of_entry.assign(table.entries.size(), 0);
  for (std::size_t e = 0; e < table.entries.size(); ++e) {
    const definition_entry& entry = table.entries[e];
    of_entry[e] = first + entry.line_index;
    lines[of_entry[e]].alternatives.resize(entry.alternatives.size());
  }
  for (std::size_t i = first; i < lines.size(); ++i) {
    definition_use& use = lines[i];
    if (!use.alternatives.empty()) continue;
    const auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                                    [&](const definition_entry& e) { return e.key == use.key; });
    if (entry != table.entries.end()) use.replaced_by_line = entry->line_index + 1;
  }
}

// The ways each phrase key can be filled: for each alternative, the product of the
// alternatives of the word keys that match in it, each word key drawing its first word.
struct variety count_variety(const definition_table& words, const definition_table& phrases,
                             const std::vector<definition_use*>& phrase_uses,
                             substitution_engine& engine) {
  substitution_sequence sequence(engine, words.entries.size(), [&](std::size_t w) {
    return substitution_sequence::rule{words.entries[w].key, words.entries[w].alternatives};
  });
  applied_rules applied;
  sequence.observe(&applied);
  struct variety result;
  std::string text;
  for (std::size_t p = 0; p < phrases.entries.size(); ++p) {
    if (phrase_uses[p]->compositions_matched == 0) continue;  // takes no part in the text
    text_count ways = 0;
    for (const std::string_view alternative : phrases.entries[p].alternatives) {
      text.assign(alternative);
      applied.rules.clear();
      text_count product = 1;
      try {
        (void)sequence.apply([](std::size_t) { return std::size_t{0}; }, text);
        for (const std::size_t w : applied.rules) {
          product *= words.entries[w].alternatives.size();
        }
      } catch (const substitution_error&) {
        // A fault shows in the composition itself; here the alternative counts once.
      }
      ways += product;
    }
    result.texts *= ways;
    if (ways > 1) result.largest.push_back({phrase_uses[p]->line, phrase_uses[p]->key, ways});
  }
  std::stable_sort(result.largest.begin(), result.largest.end(),
                   [](const auto& a, const auto& b) { return a.texts > b.texts; });
  if (result.largest.size() > 5) result.largest.resize(5);
  return result;
}

}  // namespace

coverage measure_coverage(const composition_files& files, std::size_t count,
                          const std::function<random_bits(std::size_t)>& random_for,
                          const std::function<void(std::size_t)>& progress) {
  line_buffer word_lines = read_line_buffer(word_file_name, files.words());
  line_buffer phrase_lines = read_line_buffer(phrase_file_name, files.phrases());
  const line_buffer frame_lines = read_line_buffer(frame_file_name, files.frame());
  const definition_table words = load_definition_table(word_file_name, std::move(word_lines));
  const definition_table phrases = load_definition_table(phrase_file_name, std::move(phrase_lines));

  coverage result;
  std::vector<std::size_t> word_entries, phrase_entries;
  add_definitions(words, word_file_name, result.definitions, word_entries);
  add_definitions(phrases, phrase_file_name, result.definitions, phrase_entries);
  auto uses_of = [&result](const std::vector<std::size_t>& entries) {
    std::vector<definition_use*> uses;
    for (const std::size_t i : entries) uses.push_back(&result.definitions[i]);
    return uses;
  };
  std::vector<definition_use*> word_uses = uses_of(word_entries);
  std::vector<definition_use*> phrase_uses = uses_of(phrase_entries);

  substitution_engine engine;
  use_counter counter(words.entries.size(), phrases.entries.size());
  // The keys are the same in every composition, only what replaces them differs: a line where
  // no phrase key matched the first time matches none ever. So only the lines where one did
  // are rewritten again.
  std::vector<std::pair<std::size_t, std::size_t>> lines_with_keys;
  const std::string_view frame = frame_lines.text();
  std::string text;
  for (std::size_t i = 0; i < count; ++i) try {
      const expansion_table expansions =
          expand_phrases(phrases, words, engine, random_for(i), &counter);
      auto rewrite = [&](std::size_t start, std::size_t end) {
        text.assign(frame.substr(start, end - start));
        rewrite_line_in_place(text, expansions, engine, &counter);
        return counter.line_matched();
      };
      if (i == 0) {
        for (std::size_t start = 0; start < frame.size();) {
          std::size_t at = start + first_possible_rewrite(frame.substr(start), expansions, engine);
          if (at >= frame.size()) break;
          const std::size_t lf_before =
              at == 0 ? std::string_view::npos : frame.rfind('\n', at - 1);
          const std::size_t line_start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
          const std::size_t lf = frame.find('\n', at);
          const std::size_t line_end = lf == std::string_view::npos ? frame.size() : lf + 1;
          if (rewrite(line_start, line_end)) lines_with_keys.emplace_back(line_start, line_end);
          start = line_end;
        }
      } else {
        for (const auto& [start, end] : lines_with_keys) (void)rewrite(start, end);
      }
      counter.finish_composition(word_uses, phrase_uses);
      ++result.compositions;
      if (progress) progress(result.compositions);
    } catch (const expansion_error& error) {
      result.fault = error.fault().message();
      break;
    }
  result.variety = count_variety(words, phrases, phrase_uses, engine);
  result.notes = find_slips(words, phrases, frame, engine);
  return result;
}

}  // namespace sakubun::analysis
