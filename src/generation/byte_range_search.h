// Finds the next byte of a small set in a text, sixteen bytes at a time where the machine
// allows: what lets a search for a few rare bytes run at the speed of reading the text.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace sakubun {

/// A set of byte values held as a few ranges of consecutive values ("0" to "9", one byte).
class byte_ranges {
 public:
  static constexpr std::size_t max_ranges = 4;

  /// The set of the bytes flagged in `members`, or nothing when it takes more than
  /// max_ranges ranges.
  [[nodiscard]] static std::optional<byte_ranges> of(const std::array<bool, 256>& members);

  [[nodiscard]] bool contains(unsigned char byte) const { return members_[byte]; }

  /// The first position from `from` on (below `size`) whose byte is in the set, or `size`.
  [[nodiscard]] std::size_t find(const unsigned char* data, std::size_t from,
                                 std::size_t size) const;
  /// The same, a byte at a time: what machines without SSE2 use, and what find is checked
  /// against.
  [[nodiscard]] std::size_t find_bytewise(const unsigned char* data, std::size_t from,
                                          std::size_t size) const;

 private:
  std::array<bool, 256> members_{};
  std::array<unsigned char, max_ranges> low_{};    ///< the first value of each range
  std::array<unsigned char, max_ranges> width_{};  ///< its last value minus its first
  std::size_t count_ = 0;
};

}  // namespace sakubun
