/*
 * Makes repeatable 64-bit draws from a seed: text is hashed into a number, which is stretched into
 * four state words that the returned callable then steps. Equal seeds give equal sequences.
 */
#include "seeded_random.h"

namespace sakubun::web {
namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t rotate_left(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

std::uint64_t seed_from_text(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  // The order of the bytes matters, and empty text returns the starting value.
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

random_bits seeded_random(std::uint64_t seed) {
  std::array<std::uint64_t, 4> s{};
  // Each call advances `seed`, so the four words differ and cannot all be zero, a state that would
  // yield only zeros.
  for (std::uint64_t& word : s) word = splitmix64(seed);
  return [s]() mutable {
    const std::uint64_t result = rotate_left(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotate_left(s[3], 45);
    return result;
  };
}

}  // namespace sakubun::web
