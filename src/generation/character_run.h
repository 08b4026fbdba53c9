// Tells whether a text holds a run of characters from one set: the test that lets a key of
// classes alone ("[ァ-ヶー]{3,}") pass over a text without starting PCRE2 on it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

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

  std::vector<character_ranges::range> ranges_;
  std::size_t length_;
  /// The bytes a member's UTF-8 starts with, searched for sixteen at a time when they are a
  /// few ranges (the lead byte of kana, those of kanji); one at a time otherwise.
  std::array<bool, 256> first_bytes_{};
  std::optional<byte_ranges> first_byte_ranges_;
};

}  // namespace sakubun
