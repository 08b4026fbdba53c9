#include "required_literal.h"

#include <algorithm>

#include "case_folding.h"
#include "code_points.h"

namespace sakubun {
namespace {

using namespace key_syntax;

/// Facts about one node: its exact text if it has one, and its longest required run.
struct facts {
  std::optional<std::u32string> exact;
  std::u32string required;
};

void keep_longer(std::u32string& best, const std::u32string& candidate) {
  if (candidate.size() > best.size()) best = candidate;
}

constexpr std::size_t max_exact_length = 4096;

facts facts_of(const node& n);

facts sequence_facts(const std::vector<node_ptr>& items) {
  facts out;
  std::u32string run;  // the exact texts of adjacent items, joined
  bool all_exact = true;
  for (const auto& item : items) {
    facts f = facts_of(*item);
    keep_longer(out.required, f.required);
    if (f.exact && run.size() + f.exact->size() <= max_exact_length) {
      run += *f.exact;
    } else {
      all_exact = false;
      keep_longer(out.required, run);
      run.clear();
    }
  }
  keep_longer(out.required, run);
  if (all_exact) out.exact = run;
  return out;
}

facts facts_of(const node& n) {
  return std::visit(
      [&](const auto& v) -> facts {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, empty>) {
          return {std::u32string(), {}};
        } else if constexpr (std::is_same_v<T, literal>) {
          bool surrogate = v.code_point >= 0xD800 && v.code_point <= 0xDFFF;
          if (surrogate) return {};
          if (n.flags.ignore_case && case_variants(v.code_point, n.flags.ascii).size() > 1)
            return {};
          std::u32string text(1, v.code_point);
          return {text, text};
        } else if constexpr (std::is_same_v<T, group>) {
          return facts_of(*v.body);
        } else if constexpr (std::is_same_v<T, sequence>) {
          return sequence_facts(v.items);
        } else if constexpr (std::is_same_v<T, repeat>) {
          if (v.min == 0) return {};
          facts body = facts_of(*v.body);
          facts out{std::nullopt, body.required};
          if (body.exact && v.min == v.max && body.exact->size() * v.min <= max_exact_length) {
            std::u32string text;
            for (std::uint32_t i = 0; i < v.min; ++i) text += *body.exact;
            out.exact = text;
            keep_longer(out.required, text);
          }
          return out;
        } else if constexpr (std::is_same_v<T, look_around>) {
          // What a positive look-around needs is needed in the text too, though not in
          // the match: it never joins the run of the items around it.
          if (v.negated) return {};
          return {std::nullopt, facts_of(*v.body).required};
        } else {
          // Alternation, classes, sets, anchors, references, conditionals: no text of
          // their own that every match must hold.
          return {};
        }
      },
      n.value);
}

std::size_t utf8_length(char32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Walks a node of a key with an exact text, advancing `at` over the bytes it matches and
// noting where its groups stand. Only the kinds of node such a key can hold occur here.
void place_groups(const node& n, std::size_t& at, std::vector<std::size_t>& offsets) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, literal>) {
          at += utf8_length(v.code_point);
        } else if constexpr (std::is_same_v<T, group>) {
          const std::size_t start = at;
          place_groups(*v.body, at, offsets);
          if (v.number > 0) {
            offsets[2 * static_cast<std::size_t>(v.number)] = start;
            offsets[2 * static_cast<std::size_t>(v.number) + 1] = at;
          }
        } else if constexpr (std::is_same_v<T, sequence>) {
          for (const auto& item : v.items) place_groups(*item, at, offsets);
        } else if constexpr (std::is_same_v<T, repeat>) {
          // The last time round decides where a group inside stands.
          for (std::uint32_t k = 0; k < v.min; ++k) place_groups(*v.body, at, offsets);
        }
      },
      n.value);
}

// --- sets of texts ----------------------------------------------------------------------
// A key without a required text often has a few texts of which every match holds one: the
// branches of an alternation, the spellings of a word with case ignored, the members of a
// small set. Such sets stay small: each member costs the literal filter a literal.

constexpr std::size_t max_set_size = 16;
constexpr std::size_t max_set_text = 64;  // code points of one member

using text_set = std::vector<std::u32string>;  // sorted, without repeats

/// What a node says in sets of texts: every text it can match, when they are few; and a
/// set of texts one of which every match holds (or, for a look-ahead, the text after it).
struct set_facts {
  std::optional<text_set> exact;
  std::optional<text_set> required;
};

void normalize(text_set& set) {
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
}

// A member that holds another member adds nothing: a text with it holds the other too.
// Returns nothing when the empty text is a member: then nothing is required.
std::optional<text_set> minimal(text_set set) {
  normalize(set);
  text_set kept;
  for (const auto& member : set) {
    if (member.empty()) return std::nullopt;
    const bool holds_another = std::any_of(set.begin(), set.end(), [&](const auto& other) {
      return other.size() < member.size() && member.find(other) != std::u32string::npos;
    });
    if (!holds_another) kept.push_back(member);
  }
  return kept;
}

// Every text of `a` followed by one of `b`, or nothing when there would be too many or
// too long ones.
std::optional<text_set> product(const text_set& a, const text_set& b) {
  if (a.size() * b.size() > max_set_size) return std::nullopt;
  text_set out;
  for (const auto& x : a) {
    for (const auto& y : b) {
      if (x.size() + y.size() > max_set_text) return std::nullopt;
      out.push_back(x + y);
    }
  }
  normalize(out);
  return out;
}

std::size_t shortest_utf8(const text_set& set) {
  std::size_t shortest = SIZE_MAX;
  for (const auto& member : set) shortest = std::min(shortest, encode_utf8(member).size());
  return shortest;
}

// Keeps the better of two required sets: the one whose shortest member is longer (it
// occurs in fewer texts), or with as long a shortest member, the one with fewer members.
void keep_better(std::optional<text_set>& best, const std::optional<text_set>& candidate) {
  if (!candidate || candidate->empty()) return;
  if (!best) {
    best = candidate;
    return;
  }
  const std::size_t a = shortest_utf8(*best), b = shortest_utf8(*candidate);
  if (b > a || (b == a && candidate->size() < best->size())) best = candidate;
}

// What every match of a node holds one of: its required set, or its exact texts.
std::optional<text_set> required_of(const set_facts& f) {
  if (f.required) return f.required;
  if (f.exact) return minimal(*f.exact);
  return std::nullopt;
}

set_facts set_facts_of(const node& n);

set_facts sequence_set_facts(const std::vector<node_ptr>& items) {
  set_facts out;
  std::optional<text_set> run = text_set{std::u32string()};  // adjacent exact items, joined
  bool all_exact = true;
  for (const auto& item : items) {
    const set_facts f = set_facts_of(*item);
    keep_better(out.required, required_of(f));
    std::optional<text_set> joined;
    if (f.exact && run) joined = product(*run, *f.exact);
    if (joined) {
      run = std::move(joined);
      continue;
    }
    all_exact = false;
    if (run) keep_better(out.required, minimal(*run));
    run = f.exact && f.exact->size() <= max_set_size ? f.exact : std::nullopt;
  }
  if (run) keep_better(out.required, minimal(*run));
  if (all_exact) out.exact = run;
  return out;
}

set_facts set_facts_of(const node& n) {
  return std::visit(
      [&](const auto& v) -> set_facts {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, empty>) {
          return {text_set{std::u32string()}, std::nullopt};
        } else if constexpr (std::is_same_v<T, literal>) {
          if (v.code_point >= 0xD800 && v.code_point <= 0xDFFF) return {};
          text_set set;
          if (n.flags.ignore_case) {
            for (const char32_t c : case_variants(v.code_point, n.flags.ascii))
              set.emplace_back(1, c);
          } else {
            set.emplace_back(1, v.code_point);
          }
          normalize(set);
          return {set, std::nullopt};
        } else if constexpr (std::is_same_v<T, character_set>) {
          if (v.negated || !v.classes.empty()) return {};
          character_ranges members;
          for (const auto& [low, high] : v.ranges) members.add(low, high);
          if (n.flags.ignore_case) members = close_over_case(members, n.flags.ascii);
          text_set set;
          for (const auto& [low, high] : members.ranges()) {
            if (high - low >= max_set_size || set.size() + (high - low + 1) > max_set_size)
              return {};
            for (char32_t c = low; c <= high; ++c) {
              if (c >= 0xD800 && c <= 0xDFFF) return {};
              set.emplace_back(1, c);
            }
          }
          return {set, std::nullopt};
        } else if constexpr (std::is_same_v<T, group>) {
          return set_facts_of(*v.body);
        } else if constexpr (std::is_same_v<T, sequence>) {
          return sequence_set_facts(v.items);
        } else if constexpr (std::is_same_v<T, alternation>) {
          set_facts out;
          text_set exact, required;
          bool all_exact = true, all_required = true;
          for (const auto& branch : v.branches) {
            const set_facts f = set_facts_of(*branch);
            if (f.exact)
              exact.insert(exact.end(), f.exact->begin(), f.exact->end());
            else
              all_exact = false;
            const std::optional<text_set> r = required_of(f);
            if (r)
              required.insert(required.end(), r->begin(), r->end());
            else
              all_required = false;
          }
          normalize(exact);
          if (all_exact && exact.size() <= max_set_size) out.exact = exact;
          if (all_required) {
            std::optional<text_set> r = minimal(required);
            if (r && r->size() <= max_set_size) out.required = std::move(r);
          }
          return out;
        } else if constexpr (std::is_same_v<T, repeat>) {
          const set_facts body = set_facts_of(*v.body);
          if (v.min == 0) {
            // Optional: the empty text, or the body's texts once.
            if (v.max != 1 || !body.exact) return {};
            text_set exact = *body.exact;
            exact.emplace_back();
            normalize(exact);
            if (exact.size() > max_set_size) return {};
            return {exact, std::nullopt};
          }
          set_facts out{std::nullopt, required_of(body)};
          if (body.exact && v.min == v.max) {
            std::optional<text_set> joined = text_set{std::u32string()};
            for (std::uint32_t i = 0; i < v.min && joined; ++i)
              joined = product(*joined, *body.exact);
            out.exact = std::move(joined);
          }
          return out;
        } else if constexpr (std::is_same_v<T, look_around>) {
          if (v.negated) return {};
          return {std::nullopt, required_of(set_facts_of(*v.body))};
        } else {
          return {};
        }
      },
      n.value);
}

// --- runs of one set ----------------------------------------------------------------------
// A key of classes alone ("[一-龥]{4,}") requires no text, but each match is a run of
// characters from a set, and most texts hold no run that long: a test that tells so is far
// cheaper than a search.

// Longer runs are counted as this long: a test needs no more.
constexpr std::size_t max_run_length = 1024;

/// What a node says about runs: whether every match of it is made of members of `members`
/// alone, at least `shortest` of them; and a run that every match of it holds.
struct run_facts {
  bool all_members = false;
  character_ranges members;
  std::size_t shortest = 0;
  std::optional<required_run> run;
};

void keep_longer_run(std::optional<required_run>& best,
                     const std::optional<required_run>& candidate) {
  if (candidate && candidate->length > 0 && (!best || candidate->length > best->length)) {
    best = candidate;
  }
}

// The run a node of members alone makes, when it has any characters.
std::optional<required_run> run_of(const run_facts& f) {
  if (!f.all_members || f.shortest == 0) return std::nullopt;
  return required_run{f.members, f.shortest};
}

run_facts members_only(character_ranges members) {
  return {true, members, 1, required_run{members, 1}};
}

run_facts run_facts_of(const node& n);

run_facts sequence_run_facts(const std::vector<node_ptr>& items) {
  run_facts out;
  // The adjacent items of members alone, joined.
  character_ranges joined;
  std::size_t joined_shortest = 0;
  auto close_joined = [&] {
    if (joined_shortest > 0) keep_longer_run(out.run, required_run{joined, joined_shortest});
    joined = {};
    joined_shortest = 0;
  };
  bool all_members = true;
  for (const auto& item : items) {
    const run_facts f = run_facts_of(*item);
    keep_longer_run(out.run, f.run);
    if (!f.all_members) {
      all_members = false;
      close_joined();
      continue;
    }
    joined.add(f.members);
    joined_shortest = std::min(max_run_length, joined_shortest + f.shortest);
  }
  if (all_members) {
    out.all_members = true;
    out.members = joined;
    out.shortest = joined_shortest;
  }
  close_joined();
  return out;
}

run_facts run_facts_of(const node& n) {
  return std::visit(
      [&](const auto& v) -> run_facts {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, empty>) {
          return {true, {}, 0, std::nullopt};
        } else if constexpr (std::is_same_v<T, literal>) {
          character_ranges members;
          if (n.flags.ignore_case) {
            for (const char32_t c : case_variants(v.code_point, n.flags.ascii)) members.add(c, c);
          } else {
            members.add(v.code_point, v.code_point);
          }
          return members_only(std::move(members));
        } else if constexpr (std::is_same_v<T, character_set>) {
          // A class such as \d inside stands for more than its ranges: left alone.
          if (v.negated || !v.classes.empty()) return {};
          character_ranges members;
          for (const auto& [low, high] : v.ranges) members.add(low, high);
          if (n.flags.ignore_case) members = close_over_case(members, n.flags.ascii);
          return members_only(std::move(members));
        } else if constexpr (std::is_same_v<T, group>) {
          return run_facts_of(*v.body);
        } else if constexpr (std::is_same_v<T, sequence>) {
          return sequence_run_facts(v.items);
        } else if constexpr (std::is_same_v<T, alternation>) {
          if (v.branches.empty()) return {};
          run_facts out{true, {}, max_run_length, std::nullopt};
          for (const auto& branch : v.branches) {
            const run_facts f = run_facts_of(*branch);
            if (!f.all_members) return {};
            out.members.add(f.members);
            out.shortest = std::min(out.shortest, f.shortest);
          }
          out.run = run_of(out);
          return out;
        } else if constexpr (std::is_same_v<T, repeat>) {
          run_facts body = run_facts_of(*v.body);
          if (v.min == 0) body.run.reset();
          body.shortest = std::min<std::size_t>(
              max_run_length, body.shortest * std::min<std::size_t>(v.min, max_run_length));
          keep_longer_run(body.run, run_of(body));
          return body;
        } else {
          // Anchors, look-around, references, conditionals, any character: nothing that a
          // run could be told by. A run on either side of one is counted apart.
          return {};
        }
      },
      n.value);
}

}  // namespace

literal_facts literal_facts_of(const parsed_key& key) {
  facts f = facts_of(*key.root);
  literal_facts out;
  if (f.exact && !f.exact->empty()) {
    out.exact = encode_utf8(*f.exact);
    out.exact_groups.assign(2 * (static_cast<std::size_t>(key.group_count) + 1), 0);
    std::size_t at = 0;
    place_groups(*key.root, at, out.exact_groups);
    out.exact_groups[1] = at;
  }
  out.required = encode_utf8(f.required);
  if (out.required.empty()) {
    const std::optional<text_set> any = required_of(set_facts_of(*key.root));
    if (any) {
      for (const auto& member : *any) out.required_any.push_back(encode_utf8(member));
    }
  }
  if (out.required.empty() && out.required_any.empty()) out.run = run_facts_of(*key.root).run;
  return out;
}

}  // namespace sakubun
