// How many different texts files can make, counted without rounding: a whole number of any
// size, exact in decimal up to a thousand digits, far past any figure a writer reads, and past
// that only its order of magnitude. Counts of texts multiply over a grammar's phrase keys and
// soon pass what 64 bits, and then a double, can hold.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sakubun::analysis {

class text_count {
 public:
  /// Past this many decimal digits only the order of magnitude is kept.
  static constexpr std::size_t exact_digits = 1000;

  text_count(std::uint64_t value = 0);  // NOLINT(google-explicit-constructor): a count is a number

  text_count& operator+=(const text_count& other);
  text_count& operator*=(const text_count& other);

  /// Whether the count is known digit for digit.
  [[nodiscard]] bool exact() const { return !beyond_; }
  /// The count in decimal digits, with no sign or separator; only when exact().
  [[nodiscard]] std::string decimal() const;
  /// N such that 10^N <= count < 10^(N+1) (0 for a count of 0); where the count is not exact,
  /// as far as its logarithm in a double tells.
  [[nodiscard]] std::size_t magnitude() const;
  /// The count as a string: its decimal digits when exact, else "10^N" with N its magnitude.
  [[nodiscard]] std::string text() const;

  friend std::partial_ordering operator<=>(const text_count& a, const text_count& b);
  friend bool operator==(const text_count& a, const text_count& b) { return (a <=> b) == 0; }

 private:
  [[nodiscard]] double log10() const;
  void limit();

  /// Base 10^9, the least significant first, no leading zero limb; empty for 0. Unused once
  /// beyond_.
  std::vector<std::uint32_t> limbs_;
  bool beyond_ = false;
  /// log10 of the count, once beyond_.
  double log10_ = 0;
};

}  // namespace sakubun::analysis
