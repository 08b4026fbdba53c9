/*
 * Maps a 64-bit draw to an index by its remainder, after redrawing any value above a limit.
 */
#include "random_draw.h"

#include <limits>

namespace sakubun {

std::uint64_t highest_fair_draw(std::size_t count) {
  const auto n = static_cast<std::uint64_t>(count);
  // Unsigned wrap makes 0 - n equal 2^64 - n, which has the same remainder as 2^64. For 3 that is
  // 1, so just the topmost value is refused.
  return std::numeric_limits<std::uint64_t>::max() - (std::uint64_t{0} - n) % n;
}

std::uint64_t fair_draw(const random_bits& random, std::uint64_t highest) {
  for (;;) {
    const std::uint64_t bits = random();
    if (bits <= highest) return bits;
  }
}

std::size_t choose_uniform(std::size_t count, const random_bits& random) {
  return static_cast<std::size_t>(fair_draw(random, highest_fair_draw(count)) % count);
}

}  // namespace sakubun
