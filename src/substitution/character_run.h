// Tells whether a text holds a run of characters from one set: the test that lets a key of
// classes alone ("[ァ-ヶー]{3,}") pass over a text without starting PCRE2 on it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_pairs.h"
#include "byte_ranges.h"
#include "character_ranges.h"

namespace sakubun {

class character_run {
 public:
  /// `length` characters in a row, each a member of `members`.
  character_run(const character_ranges& members, std::size_t length);

  /// Whether the valid UTF-8 `text` holds such a run.
  [[nodiscard]] bool occurs_in(std::string_view text) const;

 private:
  // Whether a run starts at byte `at`, a member's first byte; sets `end` to where the members
  // from there stop, so that the search goes on past them.
  bool starts_at(const unsigned char* bytes, std::size_t size, std::size_t at,
                 std::size_t& end) const;
  // occurs_in where every member takes three bytes: one look every stride_ bytes.
  [[nodiscard]] bool occurs_every_stride(const unsigned char* bytes, std::size_t size) const;

  std::vector<character_ranges::range> ranges_;
  std::size_t length_;
  /// Where every member takes three bytes in UTF-8 (kana, kanji) and a run is two or more of
  /// them: a run takes 3 * length_ bytes, so any byte that many apart from the last one
  /// looked at lands in it, and the bytes between need no look. Zero otherwise.
  std::size_t stride_ = 0;
  /// The first two bytes of the members' UTF-8, searched for sixteen positions at a time when
  /// no member is ASCII and they make a few pairs of ranges (katakana: E3, then 82 or 83);
  /// failing that, their first bytes alone, when they are a few ranges; failing that too,
  /// those one at a time.
  std::optional<byte_pairs> first_byte_pairs_;
  std::array<bool, 256> first_bytes_{};
  std::optional<byte_ranges> first_byte_ranges_;
};

}  // namespace sakubun
