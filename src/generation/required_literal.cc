#include "required_literal.h"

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
          if (body.exact && v.min == v.max &&
              body.exact->size() * v.min <= max_exact_length) {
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
  return out;
}

}  // namespace sakubun
