// One run of the program, from opening the data files to the exit status.
#pragma once

#include "random_draw.h"

namespace sakubun {

/// Composes "出力.txt" from the three input files in the current directory and echoes it.
/// Returns 0 after a complete run; after the first fault, 1 with a diagnostic on standard
/// error and the output file closed with what was written before the fault.
/// Draws from a generator seeded from the system.
[[nodiscard]] int run();

/// The same run drawing from `random`: lets a test or a fuzz target repeat a run exactly.
[[nodiscard]] int run(const random_bits& random);

}  // namespace sakubun
