/*
 * Sorts characters into classes whose members match one another when case is ignored. The Unicode
 * classes are built once, on first use, by joining the characters that ICU's simple case mappings
 * connect; later calls only look them up. ASCII mode never touches that table and works on the
 * letters' 0x20 bit instead.
 */
#include "case_folding.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <algorithm>
#include <map>

#include "code_points.h"

namespace sakubun {
namespace {

/// The characters that have case variants, each with the sorted list of its class.
class case_table {
 public:
  static const case_table& get() {
    static const case_table table;
    return table;
  }

  [[nodiscard]] const std::vector<char32_t>* variants(char32_t c) const {
    auto it = class_of_.find(c);
    return it == class_of_.end() ? nullptr : &classes_[it->second];
  }

  [[nodiscard]] const std::map<char32_t, std::size_t>& members() const { return class_of_; }

 private:
  case_table() {
    // Every character whose simple mappings differ from it changes when case-mapped, so
    // walking that set finds every edge between case variants.
    UErrorCode status = U_ZERO_ERROR;
    // If ICU reports a failure, the table stays empty and each character matches only itself.
    icu::UnicodeSet cased(icu::UnicodeString(u"[:Changes_When_Casemapped:]"), status);
    std::map<char32_t, char32_t> parent;
    auto find = [&](char32_t c) {
      auto it = parent.try_emplace(c, c).first;
      while (it->second != it->first) it = parent.find(it->second);
      return it->first;
    };
    auto unite = [&](char32_t a, char32_t b) {
      char32_t ra = find(a), rb = find(b);
      // The smaller root wins, so links lead to ever lower code points and cannot form a loop. K
      // (U+004B) ends up as the root of k (U+006B) and of the Kelvin sign (U+212A), whose
      // lowercase is k.
      if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    };
    if (U_SUCCESS(status)) {
      for (int32_t i = 0; i < cased.getRangeCount(); ++i) {
        for (UChar32 c = cased.getRangeStart(i); c <= cased.getRangeEnd(i); ++c) {
          for (UChar32 m :
               {u_tolower(c), u_toupper(c), u_totitle(c), u_foldCase(c, U_FOLD_CASE_DEFAULT)}) {
            if (m != c) unite(static_cast<char32_t>(c), static_cast<char32_t>(m));
          }
        }
      }
    }
    std::map<char32_t, std::size_t> class_index;
    for (const auto& [c, unused] : parent) {
      char32_t root = find(c);
      auto [it, inserted] = class_index.try_emplace(root, classes_.size());
      if (inserted) classes_.emplace_back();
      classes_[it->second].push_back(c);
      class_of_[c] = it->second;
    }
    for (auto& members : classes_) std::sort(members.begin(), members.end());
  }

  std::map<char32_t, std::size_t> class_of_;
  std::vector<std::vector<char32_t>> classes_;
};

}  // namespace

std::vector<char32_t> case_variants(char32_t c, bool ascii) {
  if (ascii) {
    if (!is_ascii_letter(c)) return {c};
    // Upper case goes first to keep the ascending order: k (0x6B) gives 0x4B, 0x6B.
    char32_t lower = c | 0x20, upper = c & ~char32_t{0x20};
    return {upper, lower};
  }
  const auto* variants = case_table::get().variants(c);
  return variants ? *variants : std::vector<char32_t>{c};
}

// Membership is asked of `set` while variants go to `out`, since adding to the set being searched
// would have it sorted again at the next lookup. One pass is enough, because each variant list
// already holds its whole class.
character_ranges close_over_case(const character_ranges& set, bool ascii) {
  character_ranges out = set;
  if (ascii) {
    for (char32_t c = U'A'; c <= U'z'; ++c) {
      if (is_ascii_letter(c) && set.contains(c)) {
        for (char32_t v : case_variants(c, true)) out.add(v, v);
      }
    }
    return out;
  }
  const auto& table = case_table::get();
  for (const auto& [c, unused] : table.members()) {
    if (!set.contains(c)) continue;
    for (char32_t v : *table.variants(c)) out.add(v, v);
  }
  return out;
}

}  // namespace sakubun
