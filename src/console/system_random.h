// The random source of a run, seeded unpredictably from the system at every start.
#pragma once

#include "random_draw.h"

namespace sakubun {

/// A generator seeded from the system's cryptographic random source. There is
/// deliberately no way to choose the seed: two runs draw independently.
[[nodiscard]] random_bits system_random();

}  // namespace sakubun
