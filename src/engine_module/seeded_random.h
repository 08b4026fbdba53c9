// The web engine's random source: the same seed gives the same draws on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "random_draw.h"

namespace sakubun::web {

/// xoshiro256** with its 256-bit state filled by splitmix64 from one 64-bit number.
/// For a seed string that number is the 64-bit FNV-1a hash of its UTF-8 bytes; for a
/// composition without a seed it is 8 bytes from the browser's crypto.getRandomValues.
[[nodiscard]] random_bits seeded_random(std::uint64_t seed);

/// The 64-bit FNV-1a hash of `bytes`.
[[nodiscard]] std::uint64_t seed_from_text(std::string_view bytes);

}  // namespace sakubun::web
