#include "key_matches.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "byte_search.h"
#include "substitution_fault.h"
#include "substitution_sequence.h"

namespace sakubun {
namespace {

// Every key puts back what it matched, so the texts stay as written for every later key
// while the sequence still records which keys matched.
constexpr std::string_view match_itself = "\\g<0>";
constexpr std::string_view match_itself_list[] = {match_itself};

// The lines looked through at once for a shared start of plain keys, or for the texts that
// pattern keys require: a stretch where none stands is passed over whole.
constexpr std::size_t plain_stretch_size = 64 * 1024;

// The lines searched at once for plain keys, from where one of them may first stand: few
// enough bytes that each key found in them is placed on its line by a short search. Over a
// frame where a key that is never noted (a phrase key always takes it away) stands in
// line after line, each stretch costs a search for it.
constexpr std::size_t plain_keys_reach = 2 * 1024;

// The bytes that every key of `search` starts with (of those its sequence holds), cut to at
// most a few characters; empty when they are too few to tell much.
[[nodiscard]] std::string_view shared_start(const key_search& search) {
  constexpr std::size_t longest = 12;  // four characters of three bytes
  constexpr std::size_t shortest = 3;  // one such character
  std::string_view start;
  bool first = true;
  const auto take = [&](std::string_view key) {
    if (first) {
      start = key.substr(0, longest);
      first = false;
      return;
    }
    std::size_t same = 0;
    while (same < start.size() && same < key.size() && start[same] == key[same]) ++same;
    start = start.substr(0, same);
  };
  if (search.key_of_rule.empty()) {
    for (const std::string_view key : search.keys) {
      take(key);
      if (start.size() < shortest) return {};
    }
  } else {
    for (const std::size_t key : search.key_of_rule) {
      take(search.keys[key]);
      if (start.size() < shortest) return {};
    }
  }
  return start;
}

// A text to find in many lines, by the byte of it that is rarest there where that byte is
// rare enough: each place the byte stands then costs a comparison, but a search for one byte
// passes over the lines faster than one for a text told by its first and last bytes.
class text_finder {
 public:
  text_finder(std::string_view text, std::string_view lines) : text_(text) {
    if (text_.empty()) return;
    // What the lines hold is told by their start.
    constexpr std::size_t sample_size = 64 * 1024;
    const std::string_view sample = lines.substr(0, sample_size);
    std::array<std::size_t, 256> count{};
    for (const char c : sample) ++count[static_cast<unsigned char>(c)];
    const auto count_of = [&](char c) { return count[static_cast<unsigned char>(c)]; };
    for (std::size_t i = 1; i < text_.size(); ++i) {
      if (count_of(text_[i]) < count_of(text_[rare_])) rare_ = i;
    }
    // Each place the byte stands costs about as much as a search for the whole text passes
    // over in a hundred bytes or so: a byte that stands more often is no help.
    constexpr std::size_t rare_enough = 256;
    by_rare_byte_ = count_of(text_[rare_]) * rare_enough < sample.size();
  }

  /// Where the text first stands in `lines` from `from` on, or npos.
  [[nodiscard]] std::size_t find(std::string_view lines, std::size_t from) const {
    if (!by_rare_byte_) return find_text(lines, text_, from);
    for (std::size_t at = from + rare_;;) {
      const std::size_t hit = find_byte(lines, at, text_[rare_]);
      if (hit == std::string_view::npos) return hit;
      if (lines.compare(hit - rare_, text_.size(), text_) == 0) return hit - rare_;
      at = hit + 1;
    }
  }

 private:
  std::string_view text_;
  std::size_t rare_ = 0;  // where the rarest byte stands in the text
  bool by_rare_byte_ = false;
};

// The characters of `text`, each once.
void add_characters(std::string_view text, std::vector<std::string_view>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = text.substr(i, length);
    if (std::find(out.begin(), out.end(), character) == out.end()) out.push_back(character);
    i += length;
  }
}

// A few characters of which every text that the keys of `search` require holds one: lines
// that hold none of them hold no such text, so no key matches there. Chosen so that they are
// as few as can be found one by one; empty where more than a few would be needed, or a key
// requires nothing.
[[nodiscard]] std::vector<std::string_view> marks_of_keys(const key_search& search) {
  constexpr std::size_t most_marks = 4;
  const substitution_sequence& sequence = *search.sequence;
  const std::size_t rules =
      search.key_of_rule.empty() ? search.keys.size() : search.key_of_rule.size();
  // The characters of each required text not yet marked.
  std::vector<std::vector<std::string_view>> unmarked;
  for (std::size_t rule = 0; rule < rules; ++rule) {
    for (const std::string_view text : sequence.required_texts(rule)) {
      if (text.empty()) return {};
      add_characters(text, unmarked.emplace_back());
    }
  }
  std::vector<std::string_view> marks;
  std::unordered_map<std::string_view, std::size_t> texts_holding;
  while (!unmarked.empty()) {
    if (marks.size() == most_marks) return {};
    texts_holding.clear();
    for (const auto& characters : unmarked) {
      for (const std::string_view c : characters) ++texts_holding[c];
    }
    const auto best =
        std::max_element(texts_holding.begin(), texts_holding.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::string_view mark = best->first;
    marks.push_back(mark);
    std::erase_if(unmarked, [&](const auto& characters) {
      return std::find(characters.begin(), characters.end(), mark) != characters.end();
    });
  }
  return marks;
}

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

key_search search_for_keys(substitution_engine& engine, std::span<const std::string_view> keys) {
  std::vector<std::size_t> kept(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) kept[i] = i;
  std::string scratch;
  for (;;) {
    auto sequence =
        std::make_shared<substitution_sequence>(engine, kept.size(), [&](std::size_t rule) {
          return substitution_sequence::rule{keys[kept[rule]], match_itself_list};
        });
    try {
      // The first apply checks every key; only then can the sequence tell where one may stand.
      scratch.clear();
      (void)sequence->apply(scratch);
      key_search search = search_with(std::move(sequence), keys);
      if (kept.size() < keys.size()) search.key_of_rule = std::move(kept);
      return search;
    } catch (const substitution_sequence_error& e) {
      // The sequence stops at the first faulty key: made again without it.
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(e.rule()));
    }
  }
}

key_search search_with(std::shared_ptr<substitution_sequence> sequence,
                       std::span<const std::string_view> keys) {
  const bool plain = sequence->keys_stay_in_lines();
  return {.sequence = std::move(sequence),
          .keys = keys,
          .key_of_rule = {},
          .plain_one_line_keys = plain};
}

void for_each_line_with_keys(key_search& search, std::string_view lines,
                             const std::vector<bool>& settled, const line_with_keys& on_line) {
  substitution_sequence& sequence = *search.sequence;
  std::vector<std::size_t> found;
  std::vector<bool> left_out;
  // A plain key's next line in the stretch: where the line starts, in the stretch, and the key.
  std::vector<std::pair<std::size_t, std::size_t>> next_lines;
  std::vector<std::size_t> keys_here;
  // Where the keys are plain text and start alike, as keys in one kind of bracket do, the
  // lines are searched for that start first: a search for a few bytes passes over a long
  // frame many times faster than a look-up of every key's text, and most frames hold no word
  // key's bracket at all. Only for a frame long enough to repay finding it.
  const std::string_view common_start =
      search.plain_one_line_keys && lines.size() >= plain_stretch_size ? shared_start(search)
                                                                       : std::string_view();
  const text_finder common_start_finder(common_start, lines);
  // Keys that are patterns are matched line by line, as the frame is rewritten; but first a
  // stretch of lines is looked through at once for the texts they require, and where no key
  // still searched for may stand in it, it is passed over whole. A key that matches in a line
  // requires its text in that line, so in any stretch that holds the line.
  std::size_t looked_through_to = 0;  // the lines before it were looked through so
  std::vector<std::size_t> possible;
  const std::vector<std::string_view> marks =
      search.plain_one_line_keys ? std::vector<std::string_view>() : marks_of_keys(search);
  const auto key_searched = [&](std::size_t rule) {
    if (rule < left_out.size() && left_out[rule]) return false;
    return !settled[search.key_of_rule.empty() ? rule : search.key_of_rule[rule]];
  };
  std::size_t start = 0;  // where the lines not yet searched start
  while (start < lines.size()) {
    if (!search.plain_one_line_keys && start >= looked_through_to) {
      const std::size_t lf =
          lines.find('\n', std::min(lines.size(), start + plain_stretch_size) - 1);
      const std::size_t end = lf == std::string_view::npos ? lines.size() : lf + 1;
      const std::string_view ahead = lines.substr(start, end - start);
      // The few characters that every required text holds one of are found faster than the
      // texts themselves.
      if (!marks.empty() && std::none_of(marks.begin(), marks.end(), [&](std::string_view mark) {
            return find_text(ahead, mark, 0) != std::string_view::npos;
          })) {
        start = end;
        continue;
      }
      sequence.find_possible_rules(ahead, possible);
      if (std::none_of(possible.begin(), possible.end(), key_searched)) {
        start = end;
        continue;
      }
      looked_through_to = end;
    }
    if (!common_start.empty()) {
      const std::size_t hit = common_start_finder.find(lines, start);
      if (hit == std::string_view::npos) return;
      // From the start of its line, or of the lines not yet searched.
      const std::string_view before_hit = lines.substr(start, hit - start);
      const std::size_t lf_before = find_last_line_feed(before_hit, before_hit.size());
      if (lf_before != std::string_view::npos) start += lf_before + 1;
    }
    const std::string_view rest = lines.substr(start);
    const std::size_t possible = sequence.first_possible_match(rest);
    if (possible >= rest.size()) return;
    const std::size_t lf_before =
        possible == 0 ? std::string_view::npos : rest.rfind('\n', possible - 1);
    const std::size_t stretch_start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
    // Plain keys are searched in a stretch of whole lines at a time, others line by line.
    const std::size_t reach = search.plain_one_line_keys
                                  ? std::min(rest.size(), possible + plain_keys_reach) - 1
                                  : possible;
    const std::size_t lf = rest.find('\n', reach);
    const std::size_t stretch_end = lf == std::string_view::npos ? rest.size() : lf + 1;
    const std::string_view stretch = rest.substr(stretch_start, stretch_end - stretch_start);
    const std::size_t at = start + stretch_start;
    start += stretch_end;
    sequence.find_matching_rules(stretch, found, left_out);
    if (!search.key_of_rule.empty()) {
      for (std::size_t& rule : found) rule = search.key_of_rule[rule];
    }
    std::erase_if(found, [&](std::size_t key) { return settled[key]; });
    if (found.empty()) continue;
    if (!search.plain_one_line_keys) {
      if (!on_line(at, stretch, found)) return;
      continue;
    }
    // The lines of the stretch that the keys stand in, in order; a key is looked for in the
    // next lines only while it is not settled.
    const auto line_start_of = [&](std::size_t offset) {
      const std::size_t lf_at =
          offset == 0 ? std::string_view::npos : stretch.rfind('\n', offset - 1);
      return lf_at == std::string_view::npos ? 0 : lf_at + 1;
    };
    next_lines.clear();
    for (const std::size_t key : found) {
      const std::size_t first = find_text(stretch, search.keys[key], 0);
      next_lines.emplace_back(first == std::string_view::npos ? 0 : line_start_of(first), key);
    }
    std::sort(next_lines.begin(), next_lines.end());
    while (!next_lines.empty()) {
      const std::size_t line_start = next_lines.front().first;
      const std::size_t lf_at = stretch.find('\n', line_start);
      const std::size_t line_end = lf_at == std::string_view::npos ? stretch.size() : lf_at + 1;
      keys_here.clear();
      std::size_t k = 0;
      for (; k < next_lines.size() && next_lines[k].first == line_start; ++k) {
        keys_here.push_back(next_lines[k].second);
      }
      next_lines.erase(next_lines.begin(), next_lines.begin() + static_cast<std::ptrdiff_t>(k));
      std::sort(keys_here.begin(), keys_here.end());
      if (!on_line(at + line_start, stretch.substr(line_start, line_end - line_start), keys_here)) {
        return;
      }
      bool added = false;
      for (const std::size_t key : keys_here) {
        if (settled[key]) continue;
        const std::size_t next = find_text(stretch, search.keys[key], line_end);
        if (next == std::string_view::npos) continue;
        next_lines.emplace_back(line_start_of(next), key);
        added = true;
      }
      if (added) std::sort(next_lines.begin(), next_lines.end());
    }
  }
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
