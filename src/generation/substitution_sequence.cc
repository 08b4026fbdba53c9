#include "substitution_sequence.h"

#include <algorithm>

#include "literal_set_filter.h"
#include "substitution_internals.h"

namespace sakubun {
namespace {

struct bound_rule {
  key_entry* entry;
  std::vector<std::string_view> replacements;
  std::vector<const replacement_template*> templates;  ///< parsed on first use
};

std::vector<std::string> required_texts(const std::vector<bound_rule>& rules) {
  std::vector<std::string> literals;
  literals.reserve(rules.size());
  for (const bound_rule& r : rules) {
    // A faulty key must still be reached in order, so it is always a candidate.
    literals.push_back(r.entry->compiled ? r.entry->compiled->required_text() : std::string());
  }
  return literals;
}

}  // namespace

struct substitution_sequence::state {
  substitution_engine::cache& cache;
  std::vector<bound_rule> rules;
  literal_set_filter filter;
  std::vector<std::uint32_t> candidates;
  std::string scratch;
  std::vector<bool> matched;  ///< per rule: has matched at least once
  bool all_first_bound = false;  ///< every rule's first replacement has been checked

  state(substitution_engine::cache& c, std::vector<bound_rule> r)
      : cache(c), rules(std::move(r)), filter(required_texts(rules)), matched(rules.size()) {}

  // Checks rule i's key and replacement; throws their fault.
  const replacement_template& bind(std::size_t i, std::size_t choice) {
    bound_rule& r = rules[i];
    if (const replacement_template* t = r.templates[choice]) return *t;
    try {
      if (r.entry->fault) throw substitution_error(*r.entry->fault);
      r.templates[choice] = &r.entry->replacement(r.replacements[choice]);
    } catch (const substitution_error& e) {
      throw substitution_sequence_error(e.fault(), i);
    }
    return *r.templates[choice];
  }

  // Applies rule i; returns whether the text changed.
  bool run(std::size_t i, const replacement_template& t, std::string& text) {
    try {
      if (!replace_matches(*rules[i].entry->compiled, t, text, scratch, cache.resources))
        return false;
    } catch (const substitution_error& e) {
      throw substitution_sequence_error(e.fault(), i);
    }
    text.swap(scratch);
    matched[i] = true;
    return true;
  }
};

substitution_sequence::substitution_sequence(substitution_engine& engine, std::vector<rule> rules) {
  std::vector<bound_rule> bound;
  bound.reserve(rules.size());
  for (rule& r : rules) {
    std::size_t count = r.replacements.size();
    bound.push_back({&engine.cache_->key(r.key), std::move(r.replacements),
                     std::vector<const replacement_template*>(count, nullptr)});
  }
  state_ = std::make_unique<state>(*engine.cache_, std::move(bound));
}

substitution_sequence::~substitution_sequence() = default;

bool substitution_sequence::apply(std::span<const std::size_t> choices, std::string& text) {
  return apply([choices](std::size_t rule) { return choices[rule]; }, text);
}

bool substitution_sequence::apply(const std::function<std::size_t(std::size_t)>& choose,
                                  std::string& text) {
  state& s = *state_;
  bool matched = false;
  s.filter.find(text, s.candidates);
  std::size_t next = 0;  // index into s.candidates
  for (std::size_t i = 0; i < s.rules.size(); ++i) {
    // Every rule's key and replacement are checked, in order, whether or not it can match.
    const replacement_template& t = s.bind(i, choose(i));
    while (next < s.candidates.size() && s.candidates[next] < i) ++next;
    if (next == s.candidates.size() || s.candidates[next] != i) continue;
    if (s.run(i, t, text)) {
      // What went in may hold the text of a later key.
      matched = true;
      s.filter.find(text, s.candidates);
      next = 0;
    }
  }
  return matched;
}

bool substitution_sequence::apply(std::string& text) {
  state& s = *state_;
  if (!s.all_first_bound) {
    // The first time through, keys and replacements are checked in order as they come.
    std::vector<std::size_t> zeros(s.rules.size(), 0);
    bool matched = apply(zeros, text);
    s.all_first_bound = true;
    return matched;
  }
  bool matched = false;
  // Afterwards only the rules whose required text occurs need any work.
  s.filter.find(text, s.candidates);
  std::size_t next = 0;
  while (next < s.candidates.size()) {
    std::size_t i = s.candidates[next];
    if (!s.run(i, *s.rules[i].templates[0], text)) {
      ++next;
      continue;
    }
    // Go on with the first rule after this one that can match the new text.
    matched = true;
    s.filter.find(text, s.candidates);
    next = static_cast<std::size_t>(
        std::upper_bound(s.candidates.begin(), s.candidates.end(), i) - s.candidates.begin());
  }
  return matched;
}

const std::vector<bool>& substitution_sequence::matched_rules() const { return state_->matched; }

}  // namespace sakubun
