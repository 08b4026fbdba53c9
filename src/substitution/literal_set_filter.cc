#include "literal_set_filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "byte_ranges.h"
#include "byte_search.h"
#include "substitution_internals.h"

namespace sakubun {
namespace {

// Literals of this many bytes or more are long: filed under grams of long_gram_bytes, and
// looked up every few positions of a text.
constexpr std::size_t long_literal_bytes = 12;
constexpr std::size_t long_gram_bytes = 8;
// A short literal is filed under a gram of three bytes (a kana or kanji), or whole when it
// is shorter.
constexpr std::size_t short_gram_bytes = 3;
// What an anchor's tail holds: a literal no longer than this needs no further comparison.
constexpr std::size_t tail_bytes = 4;
// More grams per long literal let a text be looked up less often but cost memory: a few
// hundred keys get up to max_step each, many thousands one.
constexpr std::size_t max_step = 16;
constexpr std::size_t long_gram_budget = std::size_t{1} << 16;
// Up to this many literals are each searched for on their own; so are up to this many
// literals of one or two bytes, which would otherwise cost a look-up of their own at every
// position of a text.
constexpr std::size_t searched_alone_at_most = 4;
// Up to this many literals of two characters or more are all filed under two of them, long
// ones too: beyond, the grams of long literals tell them apart better.
constexpr std::size_t pairs_filed_at_most = 4096;
// How many grams are counted at most to tell common grams from rare ones.
constexpr std::size_t counted_grams = std::size_t{1} << 20;

// Up to four bytes as a number, the first byte lowest, whatever the machine's byte order.
std::uint32_t load_short(const char* at, std::size_t count) {
  std::uint32_t word = 0;
  for (std::size_t k = 0; k < count; ++k) {
    word |= std::uint32_t{static_cast<unsigned char>(at[k])} << (8 * k);
  }
  return word;
}

// Two bytes as a number, the first byte lowest.
unsigned load_pair(const char* at) {
  return static_cast<unsigned char>(at[0]) | unsigned{static_cast<unsigned char>(at[1])} << 8;
}

std::uint32_t load4(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// The first `length` bytes (1 to 4) of `word`, tagged with the length, so that grams of
// different lengths never meet.
std::uint64_t short_gram(std::uint32_t word, std::size_t length) {
  const std::uint32_t mask =
      length >= 4 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * length)) - 1;
  return (word & mask) | std::uint64_t{length} << 32;
}

gram_index::anchor anchor_of(std::string_view literal, std::uint32_t rule, std::size_t offset) {
  return {rule, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(literal.size()),
          load_tail(literal.data(), literal.size())};
}

std::uint64_t long_gram(const char* at) {
  std::uint64_t gram;
  std::memcpy(&gram, at, sizeof gram);
  return gram;
}

// About how many literals share each gram, to file every literal under its rarest grams:
// keys written alike ("〈名詞1〉", "〈名詞2〉") should not all wake at each "〈名詞".
// Counted by hash, which is close enough for choosing.
class gram_counts {
 public:
  explicit gram_counts(std::size_t grams)
      : bits_(std::clamp(static_cast<int>(std::bit_width(grams)), 10, 20)),
        counts_(std::size_t{1} << bits_) {}

  void add(std::uint64_t gram) {
    // Past a few hundred, a gram is common enough that exact counts do not matter.
    std::uint8_t& count = counts_[slot(gram)];
    if (count < std::numeric_limits<std::uint8_t>::max()) ++count;
  }
  [[nodiscard]] std::uint32_t operator()(std::uint64_t gram) const { return counts_[slot(gram)]; }

 private:
  [[nodiscard]] std::size_t slot(std::uint64_t gram) const {
    return static_cast<std::size_t>(gram * 0xD6E8FEB86659FD93u >> (64 - bits_));
  }
  int bits_;
  std::vector<std::uint8_t> counts_;
};

// How common a byte is in running text, Japanese or not; lower is rarer. Digits and most
// ASCII punctuation are rare in prose, so a key's number or bracket is what a text is
// searched for. Continuation bytes are common, but spread over 64 values; the lead bytes of
// kana and of the common kanji stand at every third byte of Japanese.
constexpr std::uint8_t commonness_of(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return 1;
  if (byte < 0x20) return byte == '\t' || byte == '\n' || byte == '\r' ? 3 : 1;
  if (byte < 0x80) {
    if (byte == ' ' || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return 3;
    return std::string_view(",.'\"-()?:!").find(static_cast<char>(byte)) != std::string_view::npos
               ? 2
               : 1;
  }
  if (byte < 0xC0) return 3;
  if (byte >= 0xE3 && byte <= 0xE9) return 4;
  return 2;
}
// As a table: a million keys are looked at byte by byte.
constexpr std::array<std::uint8_t, 256> commonness = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    table[byte] = commonness_of(static_cast<unsigned char>(byte));
  }
  return table;
}();
// Bytes more common than this are not worth searching for on their own: a continuation
// byte, a letter or a space is in most words, and a search for the last bytes of many
// Japanese words would wake at nearly every character of a Japanese text.
constexpr int rare_enough = 2;
// How many bytes around its rare byte a literal is filed under, and how many of them
// stand before it at most.
constexpr std::size_t window_bytes = 8;
constexpr std::size_t window_before = 3;

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Six bytes as a number, the first byte lowest, tagged with their length as short_gram tags
// its grams; `room` is how many bytes may be read at `at` (at least six).
std::uint64_t pair_gram(const char* at, std::size_t room) {
  std::uint64_t gram = 0;
  if (room >= sizeof gram) {
    std::memcpy(&gram, at, sizeof gram);
    if constexpr (std::endian::native == std::endian::big) gram = __builtin_bswap64(gram);
    gram &= 0xFFFF'FFFF'FFFFu;
  } else {
    for (std::size_t k = 0; k < 6; ++k) {
      gram |= std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
    }
  }
  return gram | std::uint64_t{6} << 48;
}

// A gram of six bytes's bit in a table of 2^16 bits: most grams of a text are in no literal,
// and one bit tells so before the index is asked.
std::uint64_t pair_gram_bit(std::uint64_t gram) { return gram * 0x9E3779B97F4A7C15u >> 48; }

// Up to eight bytes as a number, the first byte lowest; with the window's shape mixed in, so
// that windows of different shapes are filed apart.
std::uint64_t window_gram(const char* at, literal_set_filter::window shape) {
  std::uint64_t gram = 0;
  if (shape.length == 8) {
    std::memcpy(&gram, at, sizeof gram);
    if constexpr (std::endian::native == std::endian::big) gram = __builtin_bswap64(gram);
  } else {
    for (std::size_t k = 0; k < shape.length; ++k) {
      gram |= std::uint64_t{static_cast<unsigned char>(at[k])} << (8 * k);
    }
  }
  return gram + (shape.before * 8 + shape.length) * 0xC2B2AE3D27D4EB4Fu;
}

}  // namespace

std::uint32_t load_tail(const char* at, std::size_t length) {
  return length >= 4 ? load4(at + length - 4) : load_short(at, length);
}

// How the literals are filed in the gram indexes: which go into the short index, and the
// grams each is filed under.
struct literal_set_filter::gram_plan {
  // Every literal left has two characters (six bytes) or more: all are filed under grams of
  // six, and a text is looked up for them alone.
  bool pairs_only = true;
  // Long literals join the short index, filed under grams of six, when they are few, so that
  // a text is looked through once, and where the first literal stands is cheap to tell (see
  // first_occurrence).
  bool long_as_short = false;

  [[nodiscard]] bool in_short_index(std::string_view literal) const {
    return literal.size() < long_literal_bytes || long_as_short;
  }
  // A short literal's grams: itself when shorter than a gram of three, else grams of three,
  // or of six when they are taken.
  [[nodiscard]] std::size_t short_gram_length(std::string_view literal) const {
    return literal.size() < short_gram_bytes                 ? literal.size()
           : pairs_only && literal.size() >= pair_gram_bytes ? pair_gram_bytes
                                                             : short_gram_bytes;
  }
  // Calls use(gram, at) for each gram of a short literal.
  template <typename Use>
  void short_grams_of(std::string_view literal, Use&& use) const {
    const std::size_t length = short_gram_length(literal);
    for (std::size_t at = 0; at + length <= literal.size(); ++at) {
      use(short_gram_at(literal.data() + at, length), at);
    }
  }
  [[nodiscard]] static std::uint64_t short_gram_at(const char* at, std::size_t length) {
    return length == pair_gram_bytes ? pair_gram(at, length)
                                     : short_gram(load_short(at, length), length);
  }
};

struct literal_set_filter::literal_sizes {
  std::size_t short_count = 0;
  std::size_t long_count = 0;
  std::size_t gram_total = 0;  ///< the grams of all literals, each at every place
};

literal_set_filter::literal_set_filter(std::vector<std::string_view> literals)
    : literals_(std::move(literals)), seen_(literals_.size()) {
  literal_sizes sizes = size_up_literals();
  join_repeated_literals();
  // A few literals are each found faster by a search of their own (memchr at heart) than by
  // looking up every gram of a text.
  const bool all_alone = filed_from_[0] <= searched_alone_at_most;
  const std::size_t tiny = choose_literals_searched_alone(all_alone);
  if (all_alone) {
    // Unless they all hold a byte that is rare indeed: one search for those bytes then serves
    // them all, where a search of each would wake at every character that ends like it.
    if (file_under_rare_bytes(std::vector<bool>(literals_.size()), rare_enough)) {
      searched_alone_.clear();
    }
    return;
  }
  std::vector<bool> alone(literals_.size());
  for (const std::uint32_t rule : searched_alone_) alone[rule] = true;
  if (tiny > searched_alone_at_most) file_tiny_literals(alone);
  if (file_under_rare_bytes(alone, rare_enough)) return;

  const gram_plan plan = plan_grams(alone);
  if (plan.long_as_short) sizes.short_count += sizes.long_count, sizes.long_count = 0;
  const std::vector<std::uint32_t> filed_at = choose_filed_grams(plan, sizes.gram_total);
  file_short_literals(plan, filed_at, alone, sizes.short_count);
  file_long_literals(plan, filed_at, sizes.long_count);
}

literal_set_filter::literal_sizes literal_set_filter::size_up_literals() {
  literal_sizes sizes;
  std::size_t shortest_long = std::numeric_limits<std::size_t>::max();
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::size_t size = literals_[rule].size();
    if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
      // No literal, or one too long to file: always a candidate, which is never wrong.
      literals_[rule] = {};
      always_.push_back(rule);
    } else if (size < long_literal_bytes) {
      ++sizes.short_count;
      sizes.gram_total += size < short_gram_bytes ? 1 : size - short_gram_bytes + 1;
    } else {
      ++sizes.long_count;
      sizes.gram_total += size - long_gram_bytes + 1;
      shortest_long = std::min(shortest_long, size);
    }
  }
  if (sizes.long_count > 0) {
    step_ = std::min({shortest_long - long_gram_bytes + 1, max_step,
                      std::max<std::size_t>(1, long_gram_budget / sizes.long_count)});
  }
  return sizes;
}

std::size_t literal_set_filter::choose_literals_searched_alone(bool all_alone) {
  std::size_t tiny = 0;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    tiny +=
        !literals_[rule].empty() && literals_[rule].size() < short_gram_bytes && !repeated_[rule];
  }
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (literals_[rule].empty() || repeated_[rule]) continue;
    if (all_alone ||
        (literals_[rule].size() < short_gram_bytes && tiny <= searched_alone_at_most)) {
      searched_alone_.push_back(rule);
    }
  }
  return tiny;
}

literal_set_filter::gram_plan literal_set_filter::plan_grams(const std::vector<bool>& alone) const {
  // Grams of two characters when every literal left has them. Where some literal needs a
  // shorter gram, every position of a text that could start one is looked up anyway, and
  // grams of six would add a look-up to each.
  gram_plan plan;
  std::size_t filed = 0;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::size_t size = literals_[rule].size();
    if (size == 0 || repeated_[rule] || alone[rule]) continue;
    ++filed;
    if (size < pair_gram_bytes) plan.pairs_only = false;
  }
  plan.long_as_short = plan.pairs_only && filed <= pairs_filed_at_most;
  return plan;
}

std::vector<std::uint32_t> literal_set_filter::choose_filed_grams(const gram_plan& plan,
                                                                  std::size_t gram_total) {
  // A sample of the literals tells well enough which grams are common; a million literals
  // need not all be counted. The sample is drawn by a hash of the rule number, since keys
  // numbered in order would repeat their endings in any fixed stride.
  const std::size_t sample_one_in = std::max<std::size_t>(1, gram_total / counted_grams);
  gram_counts counts(gram_total / sample_one_in);
  for (std::size_t rule = 0; rule < literals_.size(); ++rule) {
    const std::string_view literal = literals_[rule];
    if (literal.empty() || repeated_[rule]) continue;
    if (sample_one_in > 1 && (rule * 0x9E3779B97F4A7C15u >> 32) % sample_one_in != 0) continue;
    if (plan.in_short_index(literal)) {
      plan.short_grams_of(literal, [&](std::uint64_t gram, std::size_t) { counts.add(gram); });
    } else {
      for (std::size_t at = 0; at + long_gram_bytes <= literal.size(); ++at) {
        counts.add(long_gram(literal.data() + at));
      }
    }
  }

  // Where each literal is filed: a short one at its rarest gram, a long one at the step_
  // grams in a row that the fewest other literals share.
  std::vector<std::uint32_t> filed_at(literals_.size());
  std::vector<std::uint32_t> shared;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::string_view literal = literals_[rule];
    if (literal.empty() || repeated_[rule]) continue;
    if (plan.in_short_index(literal)) {
      filed_at[rule] = rarest_short_gram(plan, literal, counts);
      furthest_gram_ = std::max<std::size_t>(furthest_gram_, filed_at[rule]);
      continue;
    }
    shared.clear();
    for (std::size_t at = 0; at + long_gram_bytes <= literal.size(); ++at) {
      shared.push_back(counts(long_gram(literal.data() + at)));
    }
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < step_; ++k) sum += shared[k];
    std::uint64_t best_sum = sum;
    for (std::size_t start = 1; start + step_ <= shared.size(); ++start) {
      sum += shared[start + step_ - 1];
      sum -= shared[start - 1];
      if (sum < best_sum) best_sum = sum, filed_at[rule] = static_cast<std::uint32_t>(start);
    }
  }
  return filed_at;
}

template <typename Counts>
std::uint32_t literal_set_filter::rarest_short_gram(const gram_plan& plan, std::string_view literal,
                                                    const Counts& counts) {
  // Grams that start a character, where the literal has any: their first bytes are the lead
  // bytes of a script, few kinds of byte (see gram_starts_).
  const std::size_t length = plan.short_gram_length(literal);
  bool whole_characters = false;
  for (std::size_t at = 0; at + length <= literal.size(); ++at) {
    whole_characters = whole_characters || !is_continuation_byte(literal[at]);
  }
  std::uint32_t fewest = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t rarest_at = 0;
  plan.short_grams_of(literal, [&](std::uint64_t gram, std::size_t at) {
    if (whole_characters && is_continuation_byte(literal[at])) return;
    if (counts(gram) < fewest) {
      fewest = counts(gram);
      rarest_at = static_cast<std::uint32_t>(at);
    }
  });
  return rarest_at;
}

void literal_set_filter::file_short_literals(const gram_plan& plan,
                                             const std::vector<std::uint32_t>& filed_at,
                                             const std::vector<bool>& alone, std::size_t count) {
  auto filed_here = [&](std::uint32_t rule) {
    const std::string_view literal = literals_[rule];
    return !literal.empty() && plan.in_short_index(literal) && !repeated_[rule] && !alone[rule];
  };
  short_index_ = gram_index(count, [&](auto&& add) {
    for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
      if (!filed_here(rule)) continue;
      const std::string_view literal = literals_[rule];
      const std::size_t length = plan.short_gram_length(literal);
      short_lengths_ |= 1u << length;
      add(gram_index::entry{gram_plan::short_gram_at(literal.data() + filed_at[rule], length),
                            anchor_of(literal, rule, filed_at[rule])});
    }
  });
  if (short_lengths_ != 1u << short_gram_bytes && short_lengths_ != 1u << pair_gram_bytes) return;
  // For grams of three, their last two bytes: a text position whose next two bytes end no
  // gram needs no look-up. In Japanese they tell characters apart, where a gram's first
  // byte (E3 for all kana) does not. For grams of six, a bit of their hash.
  gram_bits_.assign(std::size_t{1} << 16 >> 6, 0);
  std::array<bool, 256> gram_first_bytes{};
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (literals_[rule].size() < short_gram_bytes || !filed_here(rule)) continue;
    const char* const gram = literals_[rule].data() + filed_at[rule];
    const unsigned bit =
        short_lengths_ == 1u << pair_gram_bytes
            ? static_cast<unsigned>(pair_gram_bit(pair_gram(gram, pair_gram_bytes)))
            : load_pair(gram + 1);
    gram_bits_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    gram_first_bytes[static_cast<unsigned char>(*gram)] = true;
  }
  // The first bytes of the grams, when they are a few ranges (the lead bytes of kana and
  // kanji): a text is then looked up only where one stands, which in Japanese passes over
  // two positions in three. Grams of ASCII words start with too many kinds of byte, and
  // looking up every byte that starts a character costs more on ASCII than it saves.
  gram_starts_ = byte_ranges::of(gram_first_bytes);
}

void literal_set_filter::file_long_literals(const gram_plan& plan,
                                            const std::vector<std::uint32_t>& filed_at,
                                            std::size_t count) {
  long_index_ = gram_index(count * step_, [&](auto&& add) {
    for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
      const std::string_view literal = literals_[rule];
      if (plan.in_short_index(literal) || repeated_[rule]) continue;
      for (std::uint32_t at = filed_at[rule]; at < filed_at[rule] + step_; ++at) {
        add(gram_index::entry{long_gram(literal.data() + at), anchor_of(literal, rule, at)});
      }
    }
  });
}

void literal_set_filter::file_tiny_literals(std::vector<bool>& alone) {
  std::array<bool, 256> first_bytes{};
  std::vector<std::uint32_t> count(257, 0);
  auto is_tiny = [&](std::uint32_t rule) {
    return !literals_[rule].empty() && literals_[rule].size() < short_gram_bytes &&
           !repeated_[rule] && !alone[rule];
  };
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (!is_tiny(rule)) continue;
    const auto first = static_cast<unsigned char>(literals_[rule][0]);
    first_bytes[first] = true;
    ++count[first + 1];
  }
  // Digits, a dot, a few signs: a search for them passes over most of a text.
  std::optional<byte_ranges> ranges = byte_ranges::of(first_bytes);
  if (!ranges) return;
  for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
  tiny_start_ = count;
  tiny_anchors_.resize(count.back());
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (!is_tiny(rule)) continue;
    tiny_anchors_[count[static_cast<unsigned char>(literals_[rule][0])]++] =
        anchor_of(literals_[rule], rule, 0);
    alone[rule] = true;
  }
  tiny_bytes_ = std::move(ranges);
}

bool literal_set_filter::file_under_rare_bytes(const std::vector<bool>& alone, int most_common) {
  // Each literal at its rarest byte, the last one of those: numbered keys differ most at the
  // end of their number.
  std::vector<std::uint32_t> rare_at(literals_.size());
  std::array<bool, 256> searched{};
  std::size_t filed = 0;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::string_view literal = literals_[rule];
    if (literal.empty() || repeated_[rule] || alone[rule]) continue;
    int rarest = most_common + 1;
    for (std::size_t at = 0; at < literal.size(); ++at) {
      const int c = commonness[static_cast<unsigned char>(literal[at])];
      if (c <= rarest) rarest = c, rare_at[rule] = static_cast<std::uint32_t>(at);
    }
    if (rarest > most_common) return false;
    searched[static_cast<unsigned char>(literal[rare_at[rule]])] = true;
    ++filed;
  }
  std::optional<byte_ranges> ranges = byte_ranges::of(searched);
  if (!ranges) return false;
  // The window of a literal: window_bytes of it (all when shorter), with up to
  // window_before before its rare byte.
  auto window_of = [&](std::uint32_t rule) {
    const std::size_t size = literals_[rule].size();
    const std::size_t length = std::min(size, window_bytes);
    const std::size_t start = std::min(
        rare_at[rule] - std::min<std::size_t>(rare_at[rule], window_before), size - length);
    return std::pair{start, window{static_cast<std::uint8_t>(rare_at[rule] - start),
                                   static_cast<std::uint8_t>(length)}};
  };
  std::vector<window> shapes;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (literals_[rule].empty() || repeated_[rule] || alone[rule]) continue;
    const window shape = window_of(rule).second;
    if (std::find(shapes.begin(), shapes.end(), shape) != shapes.end()) continue;
    // Each shape costs a look-up at every rare byte of a text.
    if (shapes.size() == max_window_shapes) return false;
    shapes.push_back(shape);
  }
  rare_index_ = gram_index(filed, [&](auto&& add) {
    for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
      const std::string_view literal = literals_[rule];
      if (literal.empty() || repeated_[rule] || alone[rule]) continue;
      const auto [start, shape] = window_of(rule);
      add(gram_index::entry{window_gram(literal.data() + start, shape),
                            anchor_of(literal, rule, start)});
    }
  });
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (literals_[rule].empty() || repeated_[rule] || alone[rule]) continue;
    furthest_rare_byte_ = std::max<std::size_t>(furthest_rare_byte_, rare_at[rule]);
  }
  rare_bytes_ = std::move(ranges);
  window_shapes_ = std::move(shapes);
  return true;
}

void literal_set_filter::join_repeated_literals() {
  repeated_.assign(literals_.size(), false);
  last_rule_.assign(literals_.size(), none);
  // Open addressing over rule numbers, each slot with some bits of its literal's hash.
  std::vector<std::uint64_t> slots(std::bit_ceil(2 * literals_.size() + 2), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    const std::string_view literal = literals_[rule];
    if (literal.empty()) continue;
    const std::uint64_t hash = std::hash<std::string_view>{}(literal);
    const std::uint64_t check = hash >> 32 << 32;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots[at];
      if (slot == 0) {
        slots[at] = check | (rule + std::uint64_t{1});
        last_rule_[rule] = rule;
        break;
      }
      const auto first = static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1);
      if ((slot & ~std::uint64_t{0xFFFFFFFFu}) == check && literals_[first] == literal) {
        if (next_same_.empty()) next_same_.assign(literals_.size(), none);
        next_same_[rule] = next_same_[first];
        next_same_[first] = rule;
        repeated_[rule] = true;
        last_rule_[first] = rule;
        break;
      }
    }
  }
  filed_from_.assign(literals_.size() + 1, 0);
  for (std::uint32_t rule = 0; rule < literals_.size(); ++rule) {
    if (last_rule_[rule] != none) ++filed_from_[last_rule_[rule]];
  }
  for (std::size_t r = literals_.size(); r > 0; --r) filed_from_[r - 1] += filed_from_[r];
}

void literal_set_filter::report(std::uint32_t first, std::uint32_t first_rule,
                                std::vector<std::uint32_t>& candidates) const {
  if (first >= first_rule) candidates.push_back(first);
  if (next_same_.empty()) return;
  for (std::uint32_t rule = next_same_[first]; rule != none; rule = next_same_[rule]) {
    if (rule >= first_rule) candidates.push_back(rule);
  }
}

bool literal_set_filter::occurs_at(std::string_view text, std::size_t at,
                                   gram_index::anchor where) const {
  if (where.offset > at) return false;
  const std::size_t start = at - where.offset;
  if (where.length > text.size() - start) return false;
  if (load_tail(text.data() + start, where.length) != where.tail) return false;
  // The gram and the tail agree; only a literal longer than both needs a full comparison.
  return where.length <= tail_bytes ||
         std::memcmp(text.data() + start, literals_[where.literal].data(), where.length) == 0;
}

bool literal_set_filter::check(std::string_view text, std::size_t at, gram_index::anchor where,
                               std::uint32_t first_rule,
                               std::vector<std::uint32_t>& candidates) const {
  if (last_rule_[where.literal] < first_rule || seen_[where.literal]) return false;
  if (!occurs_at(text, at, where)) return false;
  seen_[where.literal] = 1;
  marked_.push_back(where.literal);
  report(where.literal, first_rule, candidates);
  return true;
}

template <typename Hit>
void literal_set_filter::for_each_pair_hit(std::string_view text, std::size_t from,
                                           const std::size_t& until, Hit&& hit) const {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (size < pair_gram_bytes) return;
  const std::uint64_t* const bits = gram_bits_.data();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
  // Up to where eight bytes can be read at once, then the last places a byte at a time: two
  // loops, so that the first asks at no place how much room is left.
  const std::size_t whole_words_end = std::max(from, size >= sizeof(std::uint64_t) ? size - 7 : 0);
  bool go_on = true;
  auto look_at = [&](std::size_t i, std::uint64_t gram) {
    const std::uint64_t bit = pair_gram_bit(gram);
    if ((bits[bit >> 6] >> (bit & 63) & 1) == 0) return true;
    return go_on = hit(i, gram);
  };
  gram_starts_->for_each(bytes + from, whole_words_end - from, [&](std::size_t at) {
    const std::size_t i = from + at;
    if (i >= until) return go_on = false;
    return look_at(i, pair_gram(data + i, sizeof(std::uint64_t)));
  });
  for (std::size_t i = whole_words_end; go_on && i + pair_gram_bytes <= size && i < until; ++i) {
    if (gram_starts_->contains(bytes[i])) look_at(i, pair_gram(data + i, size - i));
  }
}

bool literal_set_filter::tells_line_candidates() const {
  return always_.empty() && searched_alone_.empty() && !tiny_bytes_ && !rare_bytes_ &&
         long_index_.empty() && short_lengths_ == 1u << pair_gram_bytes && gram_starts_;
}

std::size_t literal_set_filter::first_occurrence(std::string_view text,
                                                 std::vector<std::uint32_t>& candidates,
                                                 std::string_view& stretch) const {
  stretch = {};
  if (!tells_line_candidates()) return first_occurrence(text);
  const std::size_t size = text.size();
  // As first_occurrence does, but every literal found on the way is noted where it starts.
  std::size_t found = size;
  std::size_t look_until = size;
  auto& noted = noted_starts_;
  noted.clear();
  for_each_pair_hit(text, 0, look_until, [&](std::size_t i, std::uint64_t gram) {
    short_index_.visit(gram, [&](gram_index::anchor where) {
      if (!occurs_at(text, i, where)) return;
      noted.push_back({i - where.offset, where});
      if (i - where.offset < found) {
        found = i - where.offset;
        look_until = std::min(size, found + furthest_gram_ + 1);
      }
    });
    return true;
  });
  if (found == size) return size;
  // The rules of the literals that stand wholly from the first one to the end of its line, as
  // find gives them for that stretch: those noted, and those whose gram stands past where the
  // search above stopped.
  const std::size_t line_feed = find_line_feed(text, found);
  const std::size_t line_end = line_feed == std::string_view::npos ? size : line_feed + 1;
  const std::string_view up_to_line_end = text.substr(0, line_end);
  candidates.clear();
  auto take = [&](gram_index::anchor where) {
    if (seen_[where.literal]) return;
    seen_[where.literal] = 1;
    marked_.push_back(where.literal);
    report(where.literal, 0, candidates);
  };
  for (const noted_start& n : noted) {
    if (n.start + n.where.length <= line_end) take(n.where);
  }
  for_each_pair_hit(up_to_line_end, std::min(look_until, line_end), line_end,
                    [&](std::size_t i, std::uint64_t gram) {
                      short_index_.visit(gram, [&](gram_index::anchor where) {
                        if (occurs_at(up_to_line_end, i, where)) take(where);
                      });
                      return true;
                    });
  for (const std::uint32_t literal : marked_) seen_[literal] = 0;
  marked_.clear();
  if (candidates.size() > 1) std::sort(candidates.begin(), candidates.end());
  stretch = text.substr(found, line_end - found);
  return found;
}

std::size_t literal_set_filter::first_occurrence(std::string_view text) const {
  if (!always_.empty()) return 0;
  // Looked up gram by gram, a text tells where its first literal stands cheaply only when all
  // are grams of six: a bit for each position, looked up at the bytes that start a gram.
  const bool pairs_only = short_lengths_ == 1u << pair_gram_bytes && gram_starts_;
  if (!long_index_.empty() || (!short_index_.empty() && !pairs_only)) return 0;
  std::size_t first = text.size();
  // Each literal searched for alone is looked for in a stretch that doubles until one is
  // found, so that the search ends not far past the first of them.
  for (std::size_t start = 0, stretch = 256; !searched_alone_.empty() && first == text.size();
       stretch *= 2) {
    // Literals that start from `start` to below `end`: those before were looked for already.
    const std::size_t end = std::min(text.size(), start + stretch);
    for (const std::uint32_t rule : searched_alone_) {
      const std::string_view literal = literals_[rule];
      first =
          std::min(first, find_text(text.substr(0, std::min(text.size(), end + literal.size() - 1)),
                                    literal, start));
    }
    if (end == text.size()) break;
    start = end;
  }
  if (tiny_bytes_) {
    // The first of the bytes that tiny literals start with: no tiny literal starts before.
    first = std::min(
        first, tiny_bytes_->find(reinterpret_cast<const unsigned char*>(text.data()), 0, first));
  }
  if (pairs_only) {
    // The first literal that occurs, and any that a gram further into it lets start earlier:
    // no literal filed at most furthest_gram_ bytes into it starts before the one found
    // if its gram stands more than that past it.
    const std::size_t size = text.size();
    std::size_t found = first;
    // Grams from here on cannot start a literal before the first found.
    std::size_t look_until = std::min(size, first + furthest_gram_ + 1);
    for_each_pair_hit(text, 0, look_until, [&](std::size_t i, std::uint64_t gram) {
      short_index_.visit(gram, [&](gram_index::anchor where) {
        if (i - std::min<std::size_t>(i, where.offset) < found && occurs_at(text, i, where)) {
          found = i - where.offset;
          look_until = std::min(size, found + furthest_gram_ + 1);
        }
      });
      return true;
    });
    return std::min(first, found);
  }
  if (!rare_bytes_) return first;
  // Where the first rare byte stands, less the furthest a rare byte stands in its literal:
  // no literal can start before. The hit itself is not checked, so that a text full of keys
  // costs little more than one search of its own.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t search_end = std::min(text.size(), first + furthest_rare_byte_ + 1);
  const std::size_t at = rare_bytes_->find(bytes, 0, search_end);
  return at < search_end ? std::min(first, at - std::min(at, furthest_rare_byte_)) : first;
}

// One call of find: the text, the rules asked for, and the literals found so far. Once every
// literal that still matters has turned up, the rest of the text has nothing more to tell.
struct literal_set_filter::search {
  std::string_view text;
  std::uint32_t first_rule;
  std::vector<std::uint32_t>& candidates;
  std::size_t wanted;  ///< the filed literals of rules from first_rule on
  std::size_t found = 0;

  [[nodiscard]] bool wants_more() const { return found < wanted; }
};

void literal_set_filter::find(std::string_view text, std::vector<std::uint32_t>& candidates,
                              std::uint32_t first_rule) const {
  candidates.assign(std::lower_bound(always_.begin(), always_.end(), first_rule), always_.end());
  const std::size_t always = candidates.size();
  search s{.text = text,
           .first_rule = first_rule,
           .candidates = candidates,
           .wanted = filed_from_[std::min<std::size_t>(first_rule, literals_.size())]};
  for (const std::uint32_t rule : searched_alone_) {
    if (last_rule_[rule] >= first_rule &&
        find_text(text, literals_[rule], 0) != std::string_view::npos) {
      report(rule, first_rule, candidates);
    }
  }
  if (tiny_bytes_ && s.wants_more()) find_tiny_literals(s);
  if (rare_bytes_ && s.wants_more()) find_by_rare_bytes(s);
  if (!short_index_.empty() && !gram_bits_.empty()) {
    find_short_literals_of_one_gram_length(s);
  } else if (!short_index_.empty()) {
    find_short_literals_of_any_gram_length(s);
  }
  if (!long_index_.empty() && text.size() >= long_gram_bytes && s.wants_more()) {
    // An occurrence covers step_ grams in a row, the ones it is filed under: one of them
    // stands at a multiple of step_.
    const char* const data = text.data();
    long_index_.scan(
        0, text.size() - long_gram_bytes + 1, step_,
        [data](std::size_t i) { return long_gram(data + i); },
        [&](std::size_t i, gram_index::anchor where) {
          return check(text, i, where, first_rule, candidates) && ++s.found == s.wanted;
        });
  }
  for (const std::uint32_t literal : marked_) seen_[literal] = 0;
  marked_.clear();
  // Most texts hold one literal or none.
  const auto found_from = candidates.begin() + static_cast<std::ptrdiff_t>(always);
  if (candidates.end() - found_from > 1) std::sort(found_from, candidates.end());
  if (always > 0 && found_from != candidates.end()) {
    std::inplace_merge(candidates.begin(), found_from, candidates.end());
  }
}

void literal_set_filter::find_tiny_literals(search& s) const {
  const char* const data = s.text.data();
  tiny_bytes_->for_each(
      reinterpret_cast<const unsigned char*>(data), s.text.size(), [&](std::size_t at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        for (std::uint32_t k = tiny_start_[byte]; k < tiny_start_[byte + 1u]; ++k) {
          if (check(s.text, at, tiny_anchors_[k], s.first_rule, s.candidates)) ++s.found;
        }
        return s.wants_more();
      });
}

void literal_set_filter::find_by_rare_bytes(search& s) const {
  const char* const data = s.text.data();
  const std::size_t size = s.text.size();
  // Most texts hold few of the rare bytes: each is looked up in every window shape.
  rare_bytes_->for_each(reinterpret_cast<const unsigned char*>(data), size, [&](std::size_t at) {
    for (const window shape : window_shapes_) {
      if (shape.before > at || size - (at - shape.before) < shape.length) continue;
      const std::size_t start = at - shape.before;
      rare_index_.visit(window_gram(data + start, shape), [&](gram_index::anchor where) {
        if (check(s.text, start, where, s.first_rule, s.candidates)) ++s.found;
      });
    }
    return s.wants_more();
  });
}

void literal_set_filter::find_short_literals_of_one_gram_length(search& s) const {
  // Grams of three bytes only or of six only, the common case: a look-up at each position
  // whose bytes have their bit set. Returns whether to go on.
  const char* const data = s.text.data();
  const std::size_t size = s.text.size();
  auto look_up_gram = [&](std::size_t i, std::uint64_t gram) {
    bool done = false;
    short_index_.visit(gram, [&](gram_index::anchor where) {
      if (!done && check(s.text, i, where, s.first_rule, s.candidates) && ++s.found == s.wanted) {
        done = true;
      }
    });
    return !done;
  };
  const bool pairs_only = short_lengths_ == 1u << pair_gram_bytes;
  const std::size_t gram_bytes = pairs_only ? pair_gram_bytes : short_gram_bytes;
  if (pairs_only && gram_starts_ && s.wants_more()) {
    for_each_pair_hit(s.text, 0, size, look_up_gram);
    return;
  }
  if (size < gram_bytes || !s.wants_more()) return;
  const std::uint64_t* const bits = gram_bits_.data();
  const std::size_t end = size - gram_bytes + 1;
  auto look_up = [&](std::size_t i) {
    std::uint64_t gram;
    if (pairs_only) {
      gram = pair_gram(data + i, size - i);
      const std::uint64_t bit = pair_gram_bit(gram);
      if ((bits[bit >> 6] >> (bit & 63) & 1) == 0) return true;
    } else {
      const unsigned pair = load_pair(data + i + 1);
      if ((bits[pair >> 6] >> (pair & 63) & 1) == 0) return true;
      gram = short_gram(size - i >= 4 ? load4(data + i) : load_short(data + i, size - i),
                        short_gram_bytes);
    }
    return look_up_gram(i, gram);
  };
  if (gram_starts_) {
    gram_starts_->for_each(reinterpret_cast<const unsigned char*>(data), end, look_up);
  } else {
    for (std::size_t i = 0; i < end && look_up(i); ++i) {
    }
  }
}

void literal_set_filter::find_short_literals_of_any_gram_length(search& s) const {
  const char* const data = s.text.data();
  const std::size_t size = s.text.size();
  std::size_t lengths[short_gram_bytes];
  std::size_t length_count = 0;
  for (std::size_t length = 1; length <= short_gram_bytes; ++length) {
    if (short_lengths_ >> length & 1) lengths[length_count++] = length;
  }
  for (std::size_t i = 0; i < size && s.wants_more(); ++i) {
    const std::size_t room = size - i;
    const std::uint32_t word = room >= 4 ? load4(data + i) : load_short(data + i, room);
    for (std::size_t k = 0; k < length_count && lengths[k] <= room; ++k) {
      short_index_.visit(short_gram(word, lengths[k]), [&](gram_index::anchor where) {
        if (check(s.text, i, where, s.first_rule, s.candidates)) ++s.found;
      });
    }
  }
}

}  // namespace sakubun
