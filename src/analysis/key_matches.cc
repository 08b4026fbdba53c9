#include "key_matches.h"

#include <algorithm>
#include <string>

#include "substitution_sequence.h"

namespace sakubun {
namespace {

// Every key puts back what it matched, so the texts stay as written for every later key
// while the sequence still records which keys matched.
constexpr std::string_view match_itself = "\\g<0>";
constexpr std::string_view match_itself_list[] = {match_itself};

}  // namespace

std::vector<key_match> find_first_matches(substitution_engine& engine,
                                          std::span<const std::string_view> keys,
                                          std::span<const std::string_view> texts) {
  std::vector<key_match> matches(keys.size());
  std::vector<std::size_t> searched(keys.size());  // the keys still in the sequence
  for (std::size_t i = 0; i < keys.size(); ++i) searched[i] = i;
  std::vector<std::size_t> tried;  // the rules the sequence looked at in one text
  std::string scratch;
  for (;;) {
    // One sequence scans each text once for all keys; a key whose literal text is absent
    // from a text is passed over there, so only the keys tried can have matched in it.
    substitution_sequence sequence(engine, searched.size(), [&](std::size_t rule) {
      return substitution_sequence::rule{keys[searched[rule]], match_itself_list};
    });
    const auto try_rule = [&tried](std::size_t rule) {
      tried.push_back(rule);
      return std::size_t{0};
    };
    try {
      for (std::size_t t = 0; t < texts.size(); ++t) {
        scratch.assign(texts[t]);
        tried.clear();
        (void)sequence.apply(try_rule, [](std::size_t, std::size_t) {}, scratch);
        for (const std::size_t rule : tried) {
          key_match& match = matches[searched[rule]];
          if (match.result == key_match::outcome::absent && sequence.has_matched(rule)) {
            match = {key_match::outcome::found, t};
          }
        }
      }
      return matches;
    } catch (const substitution_sequence_error& e) {
      // The sequence stops at the first fault; leave that key out and search again. A faulty
      // key is reached in the first text, so this costs little more than one extra pass.
      // The answers found so far stay: the texts before the fault are searched the same way.
      matches[searched[e.rule()]].result = key_match::outcome::unknown;
      searched.erase(searched.begin() + static_cast<std::ptrdiff_t>(e.rule()));
    }
  }
}

}  // namespace sakubun
