// Finds, in one pass over a text, which of many literals occur in it. Lets a list of keys
// skip, for each text, every key whose required literal is absent, so that a text costs
// little more than reading it however many keys there are.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_ranges.h"

namespace sakubun {

/// Literals filed under short pieces of theirs (grams, as 64-bit values). A text is looked up
/// gram by gram, and each literal filed under a gram that turns up is compared where it
/// would stand.
class gram_index {
 public:
  /// A literal filed under a gram that stands at `offset` in it. Its length and last bytes
  /// come along, so that most literals that do not occur are told apart right here.
  struct anchor {
    std::uint32_t literal;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t tail;  ///< the last (up to) four bytes, as load_tail reads them
  };
  struct entry {
    std::uint64_t gram;
    anchor where;
  };

  gram_index() = default;
  /// `for_each_entry(add)` calls add(entry) for each entry, about `count` of them; it is
  /// called twice, so that the entries need not be held anywhere on the way.
  template <typename ForEachEntry>
  gram_index(std::size_t count, ForEachEntry&& for_each_entry);

  [[nodiscard]] bool empty() const { return anchors_.empty(); }

  /// Calls `visit` with every anchor filed under `gram` (and a few filed under grams that
  /// share its hash). Most grams of a text are under none, which a small bit table tells.
  template <typename Visit>
  void visit(std::uint64_t gram, Visit&& visit) const {
    const std::uint64_t h = hash(gram);
    if ((present_[h >> 6] >> (h & 63) & 1) == 0) return;
    const std::uint64_t bucket = h >> bucket_shift_;
    for (std::uint32_t k = bucket_start_[bucket]; k < bucket_start_[bucket + 1]; ++k) {
      visit(anchors_[k]);
    }
  }

  /// Looks up gram_at(i) for i = from, from + step, ... below `to`, calling visit(i, anchor)
  /// as above; stops as soon as a call of visit returns true.
  template <typename GramAt, typename Visit>
  void scan(std::size_t from, std::size_t to, std::size_t step, GramAt&& gram_at,
            Visit&& visit) const {
    // The tables in locals: the calls of visit write to memory the compiler cannot tell
    // apart from them.
    const std::uint64_t* const present = present_.data();
    const std::uint32_t* const bucket_start = bucket_start_.data();
    const anchor* const anchors = anchors_.data();
    const int shift = 64 - bits_;
    const int bucket_shift = bucket_shift_;
    for (std::size_t i = from; i < to; i += step) {
      const std::uint64_t h = gram_at(i) * 0x9E3779B97F4A7C15u >> shift;
      if ((present[h >> 6] >> (h & 63) & 1) == 0) continue;
      const std::uint64_t bucket = h >> bucket_shift;
      for (std::uint32_t k = bucket_start[bucket]; k < bucket_start[bucket + 1]; ++k) {
        if (visit(i, anchors[k])) return;
      }
    }
  }

 private:
  [[nodiscard]] std::uint64_t hash(std::uint64_t gram) const {
    return gram * 0x9E3779B97F4A7C15u >> (64 - bits_);
  }

  int bits_ = 6;                             ///< of the hash: the bit table has 2^bits_ bits
  int bucket_shift_ = 0;                     ///< a hash value's bucket is hash >> bucket_shift_
  std::vector<std::uint64_t> present_;       ///< one bit per hash value
  std::vector<std::uint32_t> bucket_start_;  ///< anchors_ by bucket
  std::vector<anchor> anchors_;
};

template <typename ForEachEntry>
gram_index::gram_index(std::size_t count, ForEachEntry&& for_each_entry) {
  // About one anchor per bucket, and a bit table that is mostly empty, so that it turns most
  // grams of a text away on its own: at least 8 KiB, which stays in the fastest cache.
  const int count_bits = static_cast<int>(std::bit_width(count));
  const int bucket_bits = std::max(4, count_bits);
  bits_ = std::clamp(count_bits + 6, 16, 24);
  bucket_shift_ = std::max(0, bits_ - bucket_bits);
  present_.assign((std::size_t{1} << bits_) / 64, 0);
  bucket_start_.assign((std::size_t{1} << (bits_ - bucket_shift_)) + 1, 0);
  for_each_entry([this](const entry& e) {
    const std::uint64_t h = hash(e.gram);
    present_[h >> 6] |= std::uint64_t{1} << (h & 63);
    ++bucket_start_[(h >> bucket_shift_) + 1];
  });
  for (std::size_t b = 1; b < bucket_start_.size(); ++b) bucket_start_[b] += bucket_start_[b - 1];
  // A counting sort into the buckets: bucket_start_ serves as each bucket's next free place,
  // which leaves it shifted by one bucket in the end.
  anchors_.resize(bucket_start_.back());
  for_each_entry([this](const entry& e) {
    anchors_[bucket_start_[hash(e.gram) >> bucket_shift_]++] = e.where;
  });
  for (std::size_t b = bucket_start_.size() - 1; b > 0; --b)
    bucket_start_[b] = bucket_start_[b - 1];
  bucket_start_[0] = 0;
}

/// The last (up to) four bytes of the `length` bytes at `at`, as a number.
[[nodiscard]] std::uint32_t load_tail(const char* at, std::size_t length);

class literal_set_filter {
 public:
  /// One literal per rule; an empty literal means the rule must always be tried. The texts
  /// are not copied: they must outlive the filter.
  explicit literal_set_filter(std::vector<std::string_view> literals);

  /// Fills `candidates` with the rules from `first_rule` on, in ascending order, whose
  /// literal occurs in `text` or that have none.
  void find(std::string_view text, std::vector<std::uint32_t>& candidates,
            std::uint32_t first_rule = 0) const;

  /// Where the first literal occurs in `text`, or text.size() when none does. May answer
  /// earlier: near the first rare byte where rare bytes are searched for, and 0 where
  /// finding out would cost as much as a search with find. A text may be passed over up to
  /// the answer.
  [[nodiscard]] std::size_t first_occurrence(std::string_view text) const;

  /// Whether the first_occurrence below tells candidates: where every literal is filed under
  /// grams of two characters, and each is found by them alone.
  [[nodiscard]] bool tells_line_candidates() const;

  /// As first_occurrence; and where tells_line_candidates(), what find would give for the
  /// stretch from the first literal to the end of its line (its LF included): `candidates`
  /// for it, and `stretch` that stretch of `text`. The search for the first literal has seen
  /// most of those literals already. `stretch` is left empty where none is told.
  [[nodiscard]] std::size_t first_occurrence(std::string_view text,
                                             std::vector<std::uint32_t>& candidates,
                                             std::string_view& stretch) const;

  [[nodiscard]] std::string_view literal(std::size_t rule) const { return literals_[rule]; }

  /// Whether texts are searched for the literals' rare bytes (see file_under_rare_bytes)
  /// rather than looked up gram by gram.
  [[nodiscard]] bool searches_rare_bytes() const { return rare_bytes_.has_value(); }

  /// Whether literals of one or two bytes, more of them than are searched for one by one,
  /// are found by a search for their first bytes rather than looked up at every position.
  [[nodiscard]] bool searches_tiny_literals_by_bytes() const { return tiny_bytes_.has_value(); }

  /// Whether texts are looked up only at the bytes that start the grams filed, rather than at
  /// every position.
  [[nodiscard]] bool looks_up_gram_starts_only() const { return gram_starts_.has_value(); }

  /// Whether literals of two characters or more are filed under two of their characters
  /// (six bytes) rather than one: a kanji alone stands all over a text, two in a row rarely.
  [[nodiscard]] bool files_character_pairs() const {
    return (short_lengths_ >> pair_gram_bytes & 1) != 0;
  }

  /// The bytes of a literal it is filed under around its rare byte: `length` bytes, of which
  /// `before` stand before the rare one.
  struct window {
    std::uint8_t before;
    std::uint8_t length;
    bool operator==(const window&) const = default;
  };

 private:
  // Whether the literal of `where` occurs in `text` with its gram at `at`.
  bool occurs_at(std::string_view text, std::size_t at, gram_index::anchor where) const;
  // Reports the literal of `where` if it occurs in `text` with its gram at `at` and is the
  // literal of a rule from `first_rule` on; returns whether it was new.
  bool check(std::string_view text, std::size_t at, gram_index::anchor where,
             std::uint32_t first_rule, std::vector<std::uint32_t>& candidates) const;

  // Calls hit(i, gram) at each gram start i from `from` below `until` (which hit may lower)
  // whose gram of six has its bit in gram_bits_, until hit returns false. For grams of six
  // only.
  template <typename Hit>
  void for_each_pair_hit(std::string_view text, std::size_t from, const std::size_t& until,
                         Hit&& hit) const;

  static constexpr std::uint32_t none = UINT32_MAX;
  /// Two characters of three bytes: the gram of a short literal that has them.
  static constexpr std::size_t pair_gram_bytes = 6;

  struct literal_sizes;
  struct gram_plan;
  struct search;

  // The phases of building the filter. Sorts the literals by size, empty ones into always_,
  // and chooses step_.
  literal_sizes size_up_literals();
  // Lists in searched_alone_ the literals searched for one by one: all of them when
  // `all_alone`, else the tiny ones when they are few. Returns how many tiny literals there are.
  std::size_t choose_literals_searched_alone(bool all_alone);
  // Whether grams of two characters serve every literal not searched for alone, and whether
  // long literals then join the short ones.
  gram_plan plan_grams(const std::vector<bool>& alone) const;
  // Where in each literal its grams are taken: at the rarest ones among the literals.
  std::vector<std::uint32_t> choose_filed_grams(const gram_plan& plan, std::size_t gram_total);
  template <typename Counts>
  static std::uint32_t rarest_short_gram(const gram_plan& plan, std::string_view literal,
                                         const Counts& counts);
  // Files the short literals (`count` of them) in short_index_, with the bits and starts
  // that let a text skip positions; then the long ones in long_index_.
  void file_short_literals(const gram_plan& plan, const std::vector<std::uint32_t>& filed_at,
                           const std::vector<bool>& alone, std::size_t count);
  void file_long_literals(const gram_plan& plan, const std::vector<std::uint32_t>& filed_at,
                          std::size_t count);

  // The parts of find, one for each way literals are filed.
  void find_tiny_literals(search& s) const;
  void find_by_rare_bytes(search& s) const;
  void find_short_literals_of_one_gram_length(search& s) const;
  void find_short_literals_of_any_gram_length(search& s) const;

  // When every literal holds a byte that is rare in text, and those bytes are of few kinds,
  // files each literal under the window around its rare byte: a text is then searched for
  // those bytes alone, many at a time. Returns false, filing nothing, where that does not
  // hold. Literals searched for alone are left out; a byte is rare when its commonness (see
  // the .cc) is at most `most_common`.
  bool file_under_rare_bytes(const std::vector<bool>& alone, int most_common);
  // When the literals shorter than a gram start with bytes of few kinds, files them by their
  // first byte, to be found by a search for those bytes, and marks them in `alone`.
  void file_tiny_literals(std::vector<bool>& alone);
  // Finds rules whose literal an earlier rule has too, and lists them after that rule.
  void join_repeated_literals();
  // Reports rule `first` and the rules listed after it, those from `first_rule` on.
  void report(std::uint32_t first, std::uint32_t first_rule,
              std::vector<std::uint32_t>& candidates) const;

  std::vector<std::string_view> literals_;
  std::vector<std::uint32_t> always_;  ///< rules without a literal
  /// When there are only a few literals: their first rules, each literal searched for on its
  /// own. The gram indexes are then left empty.
  std::vector<std::uint32_t> searched_alone_;
  /// For a rule filed under its literal, the next rule with the same literal; for each of
  /// those, the next one again. Empty when no two rules share a literal.
  std::vector<std::uint32_t> next_same_;
  std::vector<bool> repeated_;  ///< the rule's literal is filed under an earlier rule
  /// For a filed literal, the last rule that has it; for each rule r, how many filed
  /// literals belong to a rule from r on. A search for rules from r on is over once it has
  /// found that many.
  std::vector<std::uint32_t> last_rule_;
  std::vector<std::uint32_t> filed_from_;
  /// The literals under the windows around their rare bytes, when they all have one; the
  /// short and long indexes are then left empty.
  std::optional<byte_ranges> rare_bytes_;
  /// The first bytes of the literals shorter than a gram, when they are few kinds of byte,
  /// and those literals by their first byte: tiny_anchors_[tiny_start_[b]] on.
  std::optional<byte_ranges> tiny_bytes_;
  std::vector<std::uint32_t> tiny_start_;
  std::vector<gram_index::anchor> tiny_anchors_;
  gram_index rare_index_;
  static constexpr std::size_t max_window_shapes = 8;
  std::vector<window> window_shapes_;
  std::size_t furthest_rare_byte_ = 0;  ///< the furthest a rare byte stands in its literal
  /// The short literals, under a gram of 1 to 3 bytes, or all under grams of two characters,
  /// looked up at every position.
  gram_index short_index_;
  unsigned short_lengths_ = 0;  ///< bit n set: grams of n bytes are filed
  /// When only grams of three bytes are filed, one bit for each pair of bytes that ends one;
  /// when only grams of six, one bit for each hash of one (see pair_gram_bit). And the bytes
  /// that start a gram, when they are a few ranges.
  std::vector<std::uint64_t> gram_bits_;
  std::size_t furthest_gram_ = 0;  ///< the furthest a gram of the short index stands in its literal
  std::optional<byte_ranges> gram_starts_;
  /// The long literals, each under `step_` grams of long_gram_bytes in a row, so that a text is
  /// looked up only at every step_-th position: any occurrence covers one of them.
  gram_index long_index_;
  std::size_t step_ = 1;
  mutable std::vector<std::uint8_t> seen_;     ///< by the first rule of each literal
  mutable std::vector<std::uint32_t> marked_;  ///< the literals seen_ marks in this search
  /// The literals a search for the first one found, and where each starts.
  struct noted_start {
    std::size_t start;
    gram_index::anchor where;
  };
  mutable std::vector<noted_start> noted_starts_;
};

}  // namespace sakubun
