#include "system_random.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace sakubun {

random_bits system_random() {
  std::random_device device;
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // The clock is mixed in in case the random device is a weak one on some platform.
  std::seed_seq seed{device(),
                     device(),
                     device(),
                     device(),
                     static_cast<std::uint32_t>(ticks),
                     static_cast<std::uint32_t>(ticks >> 32)};
  return [generator = std::mt19937_64(seed)]() mutable { return generator(); };
}

}  // namespace sakubun
