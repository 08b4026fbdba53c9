#include "substitution_sequence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "literal_set_filter.h"
#include "substitution_internals.h"
#include "translation.h"

namespace sakubun {
namespace {

/// What a rule needs beyond its key and replacements. Most rules of a large table have plain
/// text keys and replacements without a backslash: for them this stays empty.
struct rule_state {
  static constexpr std::uint32_t none = UINT32_MAX;
  /// The rule's compiled key in the sequence's list of them; none for a plain text key.
  std::uint32_t compiled = none;
  /// Where the rule's parsed replacements start in the sequence's list of templates; none
  /// when no replacement holds a backslash, so that each is its own text.
  std::uint32_t templates = none;
};

// The replacement that puts back what its key matched.
constexpr std::string_view match_itself = "\\g<0>";

bool has_backslash(std::string_view text) { return text.find('\\') != std::string_view::npos; }
bool has_line_feed(std::string_view text) { return text.find('\n') != std::string_view::npos; }

// Whether `literal` can stand across an end of `inserted` put into any text: some part of it
// that is not all of it begins as `inserted` begins, or ends as it ends.
bool may_stand_across(std::string_view literal, std::string_view inserted) {
  for (std::size_t k = 1; k < literal.size(); ++k) {
    // The bytes beside the cut at k tell most places apart.
    if (literal[k] == inserted.front()) {
      const std::size_t after = std::min(literal.size() - k, inserted.size());
      if (literal.compare(k, after, inserted.substr(0, after)) == 0) return true;
    }
    if (literal[k - 1] == inserted.back()) {
      const std::size_t before = std::min(k, inserted.size());
      if (literal.compare(k - before, before, inserted.substr(inserted.size() - before)) == 0) {
        return true;
      }
    }
  }
  return false;
}

/// Notes where a rule's matches put their replacements in the new text, so that the filter
/// need look again only there; passes each match on to the caller's observer.
class change_recorder final : public substitution_observer {
 public:
  substitution_observer* inner = nullptr;
  /// [out_start, out_end), in order; replacements that stand no more than `join_within`
  /// bytes apart are noted as one span, since the filter looks at them as one stretch.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t join_within = 0;
  /// More spans than are worth noting, each of them: the filter looks at the whole text
  /// again. A key matching everywhere in a long text (x:\g<0>\g<0> on a phrase of x) then
  /// costs no memory beyond the text.
  bool too_many = false;
  static constexpr std::size_t most_spans = 4096;

  void clear() {
    spans.clear();
    too_many = false;
  }

  void rule_started(std::size_t rule, std::size_t choice) override {
    if (inner != nullptr) inner->rule_started(rule, choice);
  }
  bool needs_pieces() const override { return inner != nullptr && inner->needs_pieces(); }
  bool joins_adjacent_matches() const override { return inner == nullptr; }
  void matched(std::size_t start, std::size_t end, std::size_t out_start, std::size_t out_end,
               std::span<const written_piece> pieces) override {
    if (!spans.empty() && out_start - spans.back().second <= join_within) {
      spans.back().second = out_end;
    } else if (spans.size() < most_spans) {
      spans.emplace_back(out_start, out_end);
    } else {
      too_many = true;
    }
    if (inner != nullptr) inner->matched(start, end, out_start, out_end, pieces);
  }
  void rule_applied(std::size_t rule) override {
    if (inner != nullptr) inner->rule_applied(rule);
  }
};

}  // namespace

struct substitution_sequence::state {
  substitution_engine::cache& cache;
  /// Each rule's replacements. Its key is not needed again: a plain text key is its literal
  /// in the filter, and any other key is compiled.
  std::vector<std::span<const std::string_view>> replacements;
  std::vector<rule_state> rule_states;
  std::vector<key_entry*> compiled;                    ///< the keys that are not plain text
  std::vector<const replacement_template*> templates;  ///< parsed on first use
  std::vector<std::uint32_t> next_to_check;            ///< see find_rules_to_check
  /// Where each rule's literals start in the filter's list, and each literal's rule: empty
  /// while every rule has one literal, the rule's own number.
  std::vector<std::uint32_t> first_literal;
  std::vector<std::uint32_t> rule_of_literal;
  /// For each rule, the longest literal (in bytes) of the rules from it on; set, like the two
  /// above, while preparing.
  std::vector<std::size_t> longest_from;
  /// Every key and first replacement is plain text without an LF (see can_apply_to_lines).
  /// Set while preparing, like the lists above, so declared before the filter.
  bool line_ends_alone = true;
  /// Every key is plain text, not empty and without an LF (see keys_stay_in_lines).
  bool plain_line_keys = true;
  literal_set_filter filter;
  std::vector<bool> matched;
  std::vector<std::uint32_t> candidates;
  /// What first_possible_match found the candidates for already: a stretch of the text it
  /// was given, from the first literal to the end of its line, and those candidates. Empty
  /// when it found none to tell, or once apply took them.
  std::string_view told_stretch;
  std::vector<std::uint32_t> told_candidates;
  std::vector<std::uint32_t> found_literals;
  std::vector<std::uint32_t> found_rules;
  std::vector<std::uint32_t> merged;
  std::string scratch;
  substitution_observer* observer = nullptr;
  change_recorder changes;
  bool all_first_bound = false;  ///< every rule's first replacement has been checked
  bool keys_checked = false;     ///< every rule's key has been checked: an apply went through
  /// Applying to many lines at once (apply_to_lines): what a match changed is not looked at.
  bool many_lines = false;
  /// For a rule whose first replacement is plain text, the rules after it whose
  /// literal may stand in a text once the replacement went in (see rules_brought_by).
  struct brought_rules {
    std::vector<std::uint32_t> rules;
    std::uint32_t looks = 0;  ///< stretches looked at again after the rule's matches
    bool known = false;       ///< rules holds them
    bool useful = false;      ///< few enough to be worth trying rather than looking
  };
  static constexpr std::size_t brought_at_most = 8;
  /// Rules are told what they bring only once they have matched this often: most rules of a
  /// large table match once or never, and for them a look costs less.
  static constexpr std::uint32_t looks_before_knowing = 16;
  /// By rule, where its entry stands in brought (none: not yet made); made on the first
  /// match of a rule that may get one.
  std::vector<std::uint32_t> brought_at;
  std::vector<brought_rules> brought;
  /// What finding them may still cost, in bytes of literals gone through: it grows with the
  /// bytes looked at again, so that knowing never costs much more than looking would.
  std::size_t bring_budget = std::size_t{1} << 16;

  state(substitution_engine::cache& c, std::size_t count,
        const std::function<rule(std::size_t)>& rule_at)
      : cache(c), filter(prepare(count, rule_at)), matched(count) {
    find_rules_to_check();
  }

  [[nodiscard]] std::size_t size() const { return replacements.size(); }

  // Compiles the keys that need it and finds each rule's literals for the filter: one, or
  // for a key that requires one of a few texts, each of them.
  std::vector<std::string_view> prepare(std::size_t count,
                                        const std::function<rule(std::size_t)>& rule_at) {
    if (count >= rule_state::none) throw std::length_error(std::string(tr("too many keys")));
    replacements.reserve(count);
    rule_states.resize(count);
    longest_from.assign(count + 1, 0);
    std::vector<std::string_view> literals;
    literals.reserve(count);
    bool mapped = false;  // first_literal and rule_of_literal are in use
    std::size_t template_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const rule r = rule_at(i);
      rule_state& s = rule_states[i];
      replacements.push_back(r.replacements);
      std::string_view literal;
      const std::vector<std::string>* any = nullptr;
      if (is_plain_text_key(r.key)) {
        literal = r.key;
        // An empty key matches at a line's end and at the next line's start alike.
        if (literal.empty() || has_line_feed(literal)) line_ends_alone = plain_line_keys = false;
      } else {
        line_ends_alone = plain_line_keys = false;
        s.compiled = static_cast<std::uint32_t>(compiled.size());
        const key_entry& entry = *compiled.emplace_back(&cache.key(r.key));
        // A faulty key must still be reached in order, so it is always a candidate.
        if (entry.compiled) {
          literal = entry.compiled->required_text();
          if (!entry.compiled->required_any().empty()) any = &entry.compiled->required_any();
        }
      }
      if (any != nullptr && any->size() > 1 && !mapped) {
        // The rules before this one each have one literal, numbered as the rule.
        mapped = true;
        first_literal.resize(i);
        for (std::uint32_t k = 0; k < i; ++k) first_literal[k] = k;
        rule_of_literal = first_literal;
      }
      if (mapped) first_literal.push_back(static_cast<std::uint32_t>(literals.size()));
      if (any != nullptr) {
        literals.insert(literals.end(), any->begin(), any->end());
        for (const std::string& text : *any)
          longest_from[i] = std::max(longest_from[i], text.size());
      } else {
        literals.push_back(literal);
        longest_from[i] = literal.size();
      }
      if (mapped) rule_of_literal.resize(literals.size(), static_cast<std::uint32_t>(i));
      if (std::any_of(r.replacements.begin(), r.replacements.end(), has_backslash)) {
        if (template_count + r.replacements.size() >= rule_state::none) {
          throw std::length_error(std::string(tr("too many replacements")));
        }
        s.templates = static_cast<std::uint32_t>(template_count);
        template_count += r.replacements.size();
        line_ends_alone = false;
      } else if (has_line_feed(r.replacements.front())) {
        line_ends_alone = false;
      }
    }
    templates.assign(template_count, nullptr);
    for (std::size_t i = count; i > 0; --i) {
      longest_from[i - 1] = std::max(longest_from[i - 1], longest_from[i]);
    }
    if (mapped) first_literal.push_back(static_cast<std::uint32_t>(literals.size()));
    if (literals.size() >= rule_state::none) {
      throw std::length_error(std::string(tr("too many keys")));
    }
    return literals;
  }

  // Whether nothing about rule i can be faulty: its key is plain text or compiled without
  // fault, and no replacement of it needs parsing.
  [[nodiscard]] bool never_faulty(std::size_t i) const {
    if (rule_states[i].templates != rule_state::none) return false;
    const key_entry* key = compiled_key_of(i);
    return key == nullptr || !key->fault;
  }

  // For each rule, the first rule from it on that may be faulty (size() if none).
  void find_rules_to_check() {
    next_to_check.assign(size() + 1, static_cast<std::uint32_t>(size()));
    for (std::size_t i = size(); i > 0; --i) {
      next_to_check[i - 1] =
          never_faulty(i - 1) ? next_to_check[i] : static_cast<std::uint32_t>(i - 1);
    }
  }

  // Fills `out` with the rules from `first_rule` on whose literals occur in `text` (or
  // that have none), in ascending order.
  void find_candidates(std::string_view text, std::size_t first_rule,
                       std::vector<std::uint32_t>& out) {
    if (first_literal.empty()) {
      filter.find(text, out, static_cast<std::uint32_t>(first_rule));
      return;
    }
    filter.find(text, found_literals, first_literal[first_rule]);
    out.clear();
    for (const std::uint32_t literal : found_literals) {
      const std::uint32_t rule = rule_of_literal[literal];
      if (out.empty() || out.back() != rule) out.push_back(rule);
    }
  }

  // The rules after `rule` whose literal may stand in a text where `inserted` replaced
  // matches of the rule's key: those without a literal, those whose literal stands inside it,
  // and those whose literal could stand across one of its ends. Whatever the key matched, a
  // literal that stands in the new text but not over what went in stood in the old text
  // already, wholly on one side of the match. Null when
  // telling would cost more than looking at the text again: a rule's text cannot reach over
  // an empty replacement, where the text on either side meets.
  const std::vector<std::uint32_t>* rules_brought_by(std::size_t rule, std::string_view inserted) {
    if (inserted.empty()) return nullptr;
    if (brought_at.empty()) brought_at.assign(size(), rule_state::none);
    if (brought_at[rule] == rule_state::none) {
      brought_at[rule] = static_cast<std::uint32_t>(brought.size());
      brought.emplace_back();
    }
    brought_rules& known = brought[brought_at[rule]];
    if (known.known) return known.useful ? &known.rules : nullptr;
    if (++known.looks < looks_before_knowing) return nullptr;
    const std::size_t first_after = first_literal.empty() ? rule + 1 : first_literal[rule + 1];
    const std::size_t literal_count = first_literal.empty() ? size() : rule_of_literal.size();
    const std::size_t cost = (literal_count - first_after) * (longest_from[rule + 1] + 1);
    if (cost > bring_budget) return nullptr;
    bring_budget -= cost;
    known.known = true;
    std::vector<std::uint32_t>& rules = known.rules;
    find_candidates(inserted, rule + 1, rules);
    for (std::size_t literal = first_after; literal < literal_count; ++literal) {
      if (may_stand_across(filter.literal(literal), inserted)) {
        rules.push_back(first_literal.empty() ? static_cast<std::uint32_t>(literal)
                                              : rule_of_literal[literal]);
      }
    }
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    // Each rule brought costs a search of the whole text for its key; a look at the stretches
    // costs about as much as a few of them.
    known.useful = rules.size() <= brought_at_most;
    if (!known.useful) rules = {};
    return known.useful ? &rules : nullptr;
  }

  // After rule `rule` has changed the text: the candidates after it for the new text, from
  // candidates[kept_from] on (those after it for the old text). Those still may match; any
  // other rule only through a literal that overlaps what went in. Where what went in is
  // plain text, those rules are known without a look at the text; else the
  // stretches around the replacements, widened by the longest literal, are looked at again.
  void refresh_candidates(std::string_view text, std::size_t rule, std::size_t kept_from,
                          const replacement_ref* replacement) {
    // Known only where every text gets a rule's first replacement, as a frame's lines do
    // (`replacement` is then given): where one is drawn for each text, it would have to be
    // found out each time.
    if (replacement != nullptr && replacement->parsed == nullptr) {
      if (const auto* rules = rules_brought_by(rule, replacement->text)) {
        merged.clear();
        std::set_union(candidates.begin() + static_cast<std::ptrdiff_t>(kept_from),
                       candidates.end(), rules->begin(), rules->end(), std::back_inserter(merged));
        candidates.swap(merged);
        return;
      }
    }
    // Only the rules after this one are looked for, so only their literals set the margin.
    const std::size_t first = rule + 1;
    const std::size_t margin = longest_from[first] > 0 ? longest_from[first] - 1 : 0;
    bring_budget += text.size();

    if (changes.too_many) {
      find_candidates(text, first, candidates);
      return;
    }
    const auto& spans = changes.spans;
    if (spans.size() == 1 && kept_from == candidates.size()) {
      // The common case: one match, and no candidate left after it, so that no literal of a
      // later rule stands outside the stretch.
      const std::size_t from = spans[0].first - std::min(spans[0].first, margin);
      const std::size_t to = std::min(text.size(), spans[0].second + margin);
      find_candidates(text.substr(from, to - from), first, candidates);
      return;
    }
    std::size_t looked_at = 0;
    std::size_t stretches = 0;
    found_rules.clear();
    auto widened_start = [&](std::size_t k) {
      return spans[k].first - std::min(spans[k].first, margin);
    };
    for (std::size_t k = 0; k < spans.size(); ++stretches) {
      const std::size_t from = widened_start(k);
      std::size_t to = std::min(text.size(), spans[k].second + margin);
      // Stretches that meet are looked at as one.
      for (++k; k < spans.size() && widened_start(k) <= to; ++k) {
        to = std::min(text.size(), spans[k].second + margin);
      }
      looked_at += to - from;
      if (2 * looked_at > text.size()) {
        // Most of the text: one search of the whole is cheaper than many of its pieces.
        find_candidates(text, first, candidates);
        return;
      }
      find_candidates(text.substr(from, to - from), first, stretches == 0 ? found_rules : merged);
      if (stretches > 0) found_rules.insert(found_rules.end(), merged.begin(), merged.end());
    }
    if (stretches > 1) {
      // Each stretch reports the rules without a literal again.
      std::sort(found_rules.begin(), found_rules.end());
      found_rules.erase(std::unique(found_rules.begin(), found_rules.end()), found_rules.end());
    }
    if (kept_from == candidates.size()) {
      candidates.swap(found_rules);
      return;
    }
    merged.clear();
    std::set_union(candidates.begin() + static_cast<std::ptrdiff_t>(kept_from), candidates.end(),
                   found_rules.begin(), found_rules.end(), std::back_inserter(merged));
    candidates.swap(merged);
  }

  [[nodiscard]] key_entry* compiled_key_of(std::size_t i) const {
    const std::uint32_t k = rule_states[i].compiled;
    return k == rule_state::none ? nullptr : compiled[k];
  }

  // Checks rule i's key and its replacement `choice`; throws their fault.
  replacement_ref bind(std::size_t i, std::size_t choice) {
    key_entry* key = compiled_key_of(i);
    if (key != nullptr && key->fault) throw substitution_sequence_error(*key->fault, i);
    const std::uint32_t first_template = rule_states[i].templates;
    if (first_template == rule_state::none) return {nullptr, replacements[i][choice]};
    const replacement_template*& parsed = templates[first_template + choice];
    if (parsed == nullptr) {
      const std::string_view text = replacements[i][choice];
      try {
        parsed = key != nullptr ? &key->replacement(text) : &cache.plain_key_template(text);
      } catch (const substitution_error& e) {
        throw substitution_sequence_error(e.fault(), i);
      }
    }
    return {parsed, {}};
  }

  // Applies rule i with its replacement number `choice`; returns whether its key matched
  // (and so changed the text).
  bool run(std::size_t i, std::size_t choice, replacement_ref replacement, std::string& text,
           std::size_t max_size) {
    key_entry* key = compiled_key_of(i);
    if (observer != nullptr) observer->rule_started(i, choice);
    changes.inner = observer;
    changes.clear();
    // Stretches around two replacements meet where these are less than twice the longest
    // literal of a later rule apart (see refresh_candidates).
    changes.join_within = longest_from[i + 1] > 0 ? 2 * (longest_from[i + 1] - 1) : 0;
    // Over many lines the changes are not looked at again (and nothing observes them).
    substitution_observer* watcher = many_lines ? nullptr : &changes;
    try {
      const bool found =
          key != nullptr
              ? replace_matches(*key->compiled, replacement, text, scratch, cache.resources,
                                max_size, watcher)
              : replace_text(filter.literal(first_literal.empty() ? i : first_literal[i]),
                             replacement, text, scratch, max_size, watcher);
      if (!found) return false;
    } catch (const substitution_error& e) {
      throw substitution_sequence_error(e.fault(), i);
    }
    matched[i] = true;
    text.swap(scratch);
    if (observer != nullptr) observer->rule_applied(i);
    return true;
  }
};

substitution_sequence::substitution_sequence(substitution_engine& engine,
                                             const std::vector<rule>& rules)
    : substitution_sequence(engine, rules.size(), [&rules](std::size_t i) { return rules[i]; }) {}

substitution_sequence::substitution_sequence(substitution_engine& engine, std::size_t count,
                                             const std::function<rule(std::size_t)>& rule_at)
    : state_(std::make_unique<state>(*engine.cache_, count, rule_at)) {}

substitution_sequence::~substitution_sequence() = default;

bool substitution_sequence::apply(std::span<const std::size_t> choices, std::string& text,
                                  std::size_t max_size) {
  return apply([choices](std::size_t rule) { return choices[rule]; }, text, max_size);
}

bool substitution_sequence::apply(const std::function<std::size_t(std::size_t)>& choose,
                                  std::string& text, std::size_t max_size) {
  auto choose_each = [&choose](std::size_t first, std::size_t last) {
    for (std::size_t rule = first; rule < last; ++rule) (void)choose(rule);
  };
  return apply(choose, choose_each, text, max_size);
}

bool substitution_sequence::apply(const std::function<std::size_t(std::size_t)>& choose,
                                  const std::function<void(std::size_t, std::size_t)>& pass_over,
                                  std::string& text, std::size_t max_size) {
  state& s = *state_;
  bool matched = false;
  s.find_candidates(text, 0, s.candidates);
  std::size_t next = 0;  // index into s.candidates, which are all from rule i on
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t candidate = next < s.candidates.size() ? s.candidates[next] : s.size();
    const std::size_t stop = std::min<std::size_t>(candidate, s.next_to_check[i]);
    if (stop > i) {
      pass_over(i, stop);
      i = stop;
      continue;
    }
    // Every rule's key and replacement are checked, in order, whether or not it can match.
    const std::size_t choice = choose(i);
    const replacement_ref replacement = s.bind(i, choice);
    if (i == candidate) {
      ++next;
      if (s.run(i, choice, replacement, text, max_size)) {
        // What went in may hold the text of a later key.
        matched = true;
        s.refresh_candidates(text, i, next, nullptr);
        next = 0;
      }
    }
    ++i;
  }
  s.keys_checked = true;
  return matched;
}

bool substitution_sequence::apply(std::string& text, std::size_t max_size,
                                  std::size_t no_match_before) {
  state& s = *state_;
  if (!s.all_first_bound) {
    // The first time through, keys and replacements are checked in order as they come.
    bool matched = apply([](std::size_t) { return std::size_t{0}; }, text, max_size);
    s.all_first_bound = true;
    return matched;
  }
  bool matched = false;
  // Afterwards only the rules whose required text occurs need any work. Each literal that
  // occurs starts at no_match_before or later. Where first_possible_match found the rules
  // for these very bytes, they are taken as found.
  const std::string_view searched =
      std::string_view(text).substr(std::min(no_match_before, text.size()));
  if (!s.told_stretch.empty() && searched == s.told_stretch) {
    s.candidates.swap(s.told_candidates);
  } else {
    s.find_candidates(searched, 0, s.candidates);
  }
  s.told_stretch = {};
  std::size_t next = 0;
  while (next < s.candidates.size()) {
    std::size_t i = s.candidates[next];
    const replacement_ref replacement = s.bind(i, 0);
    if (!s.run(i, 0, replacement, text, max_size)) {
      ++next;
      continue;
    }
    // Go on with the first rule after this one that can match the new text.
    matched = true;
    s.refresh_candidates(text, i, next + 1, &replacement);
    next = 0;
  }
  return matched;
}

std::size_t substitution_sequence::first_possible_match(std::string_view text) const {
  state& s = *state_;
  if (!s.all_first_bound && !s.keys_checked) return 0;
  // Where each rule has one literal, the search for the first can also tell the rules of
  // its line, which apply then needs not look for again.
  if (s.first_literal.empty() && s.filter.tells_line_candidates()) {
    return s.filter.first_occurrence(text, s.told_candidates, s.told_stretch);
  }
  return s.filter.first_occurrence(text);
}

bool substitution_sequence::apply_to_lines(std::string& text, std::size_t max_size) {
  state& s = *state_;
  if (!s.all_first_bound || s.observer != nullptr) return apply(text, max_size);
  // Every rule is tried in turn. Each costs one search of the lines, and those keys are few
  // and stand in most of them: looking for which ones occur, before and after each match,
  // would cost more than the searches it spares.
  s.many_lines = true;
  struct reset {
    bool& flag;
    ~reset() { flag = false; }
  } reset_after{s.many_lines};
  bool matched = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.run(i, 0, s.bind(i, 0), text, max_size)) matched = true;
  }
  return matched;
}

bool substitution_sequence::can_apply_to_lines() const {
  return state_->line_ends_alone && state_->size() <= lines_at_once_rules;
}

bool substitution_sequence::leaves_line_ends_alone() const { return state_->line_ends_alone; }

bool substitution_sequence::keys_stay_in_lines() const { return state_->plain_line_keys; }

void substitution_sequence::find_matching_rules(std::string_view text,
                                                std::vector<std::size_t>& found,
                                                std::vector<bool>& left_out) {
  state& s = *state_;
  found.clear();
  left_out.resize(s.size(), false);
  s.told_stretch = {};
  s.find_candidates(text, 0, s.candidates);
  for (const std::uint32_t i : s.candidates) {
    if (left_out[i]) continue;
    key_entry* key = s.compiled_key_of(i);
    if (key == nullptr) {
      // A plain text key matches where its text stands, which the filter has found.
      found.push_back(i);
      continue;
    }
    if (key->fault || !key->compiled) {
      left_out[i] = true;
      continue;
    }
    try {
      if (replace_matches(*key->compiled, {&key->replacement(match_itself), {}}, text, s.scratch,
                          s.cache.resources, unlimited)) {
        found.push_back(i);
      }
    } catch (const substitution_error&) {
      left_out[i] = true;
    }
  }
}

void substitution_sequence::find_possible_rules(std::string_view text,
                                                std::vector<std::size_t>& rules) {
  state& s = *state_;
  s.told_stretch = {};
  s.find_candidates(text, 0, s.candidates);
  rules.assign(s.candidates.begin(), s.candidates.end());
}

std::vector<std::string_view> substitution_sequence::required_texts(std::size_t rule) const {
  const state& s = *state_;
  if (s.first_literal.empty()) return {s.filter.literal(rule)};
  std::vector<std::string_view> texts;
  for (std::uint32_t l = s.first_literal[rule]; l < s.first_literal[rule + 1]; ++l) {
    texts.push_back(s.filter.literal(l));
  }
  return texts;
}

bool substitution_sequence::has_matched(std::size_t rule) const { return state_->matched[rule]; }

void substitution_sequence::observe(substitution_observer* observer) {
  state_->observer = observer;
}

}  // namespace sakubun
