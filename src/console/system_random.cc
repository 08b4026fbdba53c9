/*
 * Seeds a 64-bit Mersenne Twister with eight 32-bit words from the system and returns it as a
 * callable owning its state.
 */
#include "system_random.h"

#include <random>

#include "operating_system.h"

namespace sakubun {

random_bits system_random() {
  const std::array<std::uint32_t, 8> words = os::random_seed();
  std::seed_seq seed(words.begin(), words.end());
  return [generator = std::mt19937_64(seed)]() mutable { return generator(); };
}

}  // namespace sakubun
