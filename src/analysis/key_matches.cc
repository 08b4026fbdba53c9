#include "key_matches.h"

#include <algorithm>
#include <string>

#include "substitution_fault.h"
#include "substitution_sequence.h"

namespace sakubun {
namespace {

// Every key puts back what it matched, so the texts stay as written for every later key
// while the sequence still records which keys matched.
constexpr std::string_view match_itself = "\\g<0>";
constexpr std::string_view match_itself_list[] = {match_itself};

// Whether a key matches only its own text, which holds no LF: then no match reaches from one
// line into the next, and many lines can be searched as one text.
[[nodiscard]] bool is_plain_one_line_key(std::string_view key) {
  return !key.empty() && key.find_first_of("\\^$.|?*+()[]{}\n#") == std::string_view::npos;
}

// The lines searched at once where every key is plain: few enough bytes that a key found in
// them is placed on its line by a short search.
constexpr std::size_t plain_stretch_size = 64 * 1024;

}  // namespace

std::vector<key_presence> find_matching_keys(substitution_engine& engine,
                                             std::span<const std::string_view> keys,
                                             text_lists texts, text_lists later_texts) {
  std::vector<key_presence> presence(keys.size(), key_presence::absent);
  std::vector<std::size_t> searched(keys.size());  // the keys still in the sequence
  for (std::size_t i = 0; i < keys.size(); ++i) searched[i] = i;
  std::string scratch;
  for (;;) {
    // One sequence scans each text once for all keys, and remembers which of them matched;
    // reading that after each list of texts tells the lists apart.
    substitution_sequence sequence(engine, searched.size(), [&](std::size_t rule) {
      return substitution_sequence::rule{keys[searched[rule]], match_itself_list};
    });
    const auto search = [&](text_lists lists, key_presence result) {
      for (const std::span<const std::string_view> list : lists) {
        for (const std::string_view text : list) {
          scratch.assign(text);
          (void)sequence.apply(scratch);
        }
      }
      for (std::size_t rule = 0; rule < searched.size(); ++rule) {
        key_presence& p = presence[searched[rule]];
        if (p == key_presence::absent && sequence.has_matched(rule)) p = result;
      }
    };
    try {
      search(texts, key_presence::found);
      search(later_texts, key_presence::found_later);
      return presence;
    } catch (const substitution_sequence_error& e) {
      // The sequence stops at the first fault: leave that key out and search again. A faulty
      // key is reached in the first text, so that costs little more than one extra pass; the
      // answers read before the fault stay right, as the texts are searched the same way.
      presence[searched[e.rule()]] = key_presence::unknown;
      searched.erase(searched.begin() + static_cast<std::ptrdiff_t>(e.rule()));
    }
  }
}

std::vector<key_in_lines> keys_in_lines(substitution_engine& engine,
                                        std::span<const std::string_view> keys,
                                        std::string_view lines) {
  std::vector<key_in_lines> found;
  std::vector<std::size_t> searched(keys.size());  // the keys neither found nor faulty
  for (std::size_t i = 0; i < keys.size(); ++i) searched[i] = i;
  std::string scratch;
  std::size_t start = 0;  // where the lines not yet searched start
  while (!searched.empty() && start < lines.size()) {
    substitution_sequence sequence(engine, searched.size(), [&](std::size_t rule) {
      return substitution_sequence::rule{keys[searched[rule]], match_itself_list};
    });
    // The keys found since the sequence was built are still searched for, until they are
    // many enough to make building it again without them worth its cost.
    std::vector<bool> found_here(searched.size(), false);
    const bool all_plain = std::all_of(searched.begin(), searched.end(), [&](std::size_t key) {
      return is_plain_one_line_key(keys[key]);
    });
    std::size_t found_here_count = 0;
    std::optional<std::size_t> faulty;
    try {
      // The first apply checks every key; only then can the sequence tell where one may stand.
      scratch.clear();
      (void)sequence.apply(scratch);
      while (start < lines.size() && found_here_count * 8 <= searched.size()) {
        const std::string_view rest = lines.substr(start);
        const std::size_t possible = sequence.first_possible_match(rest);
        if (possible >= rest.size()) {
          start = lines.size();
          break;
        }
        const std::size_t lf_before =
            possible == 0 ? std::string_view::npos : rest.rfind('\n', possible - 1);
        const std::size_t line_start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
        // Plain keys are searched in a stretch of whole lines at a time, others line by line.
        const std::size_t reach =
            all_plain ? std::min(rest.size(), possible + plain_stretch_size) - 1 : possible;
        const std::size_t lf = rest.find('\n', reach);
        const std::size_t line_end = lf == std::string_view::npos ? rest.size() : lf + 1;
        scratch.assign(rest.substr(line_start, line_end - line_start));
        const bool matched =
            sequence.apply(scratch, substitution_sequence::unlimited, possible - line_start);
        const std::size_t stretch_start = start + line_start;
        const std::string_view stretch = rest.substr(line_start, line_end - line_start);
        start += line_end;
        if (!matched) continue;
        for (std::size_t rule = 0; rule < searched.size(); ++rule) {
          if (found_here[rule] || !sequence.has_matched(rule)) continue;
          found_here[rule] = true;
          ++found_here_count;
          // The line of a stretch that the key first stands in.
          const std::size_t at = stretch.find(keys[searched[rule]]);
          const std::size_t in_line =
              !all_plain || at == std::string_view::npos || at == 0
                  ? 0
                  : (stretch.rfind('\n', at - 1) == std::string_view::npos
                         ? 0
                         : stretch.rfind('\n', at - 1) + 1);
          found.push_back({searched[rule], stretch_start + in_line});
        }
      }
    } catch (const substitution_sequence_error& e) {
      // The line is searched again, without the faulty key.
      faulty = e.rule();
    }
    std::size_t kept = 0;
    for (std::size_t rule = 0; rule < searched.size(); ++rule) {
      if (!found_here[rule] && rule != faulty) searched[kept++] = searched[rule];
    }
    searched.resize(kept);
  }
  std::sort(found.begin(), found.end(),
            [](const key_in_lines& a, const key_in_lines& b) { return a.key < b.key; });
  return found;
}

std::optional<std::size_t> find_first_text(substitution_engine& engine, std::string_view key,
                                           std::span<const std::string_view> texts) {
  std::string scratch;
  try {
    for (std::size_t t = 0; t < texts.size(); ++t) {
      if (engine.substitute_all_into(key, match_itself, texts[t], scratch)) return t;
    }
  } catch (const substitution_error&) {
    // A faulty key or a stopped search: the composition says so in its own diagnostic.
  }
  return std::nullopt;
}

}  // namespace sakubun
