// Passes quickly over the common stretches of valid UTF-8, so that the byte-by-byte check of
// the input files is left only the rare unusual character and the faults.
#pragma once

#include <cstddef>
#include <vector>

namespace sakubun {

/// A position at or after `from` and at most `size`, where a character starts (or the text
/// ends), such that the bytes from `from` to it are valid UTF-8 made of ASCII and of
/// sequences whose lead byte admits every continuation byte (C2 to DF, E1 to EF but ED,
/// F1 to F3). `from` must be where a character starts. Stops early at anything else, and
/// may stop early at any time: the caller checks on from there.
[[nodiscard]] std::size_t skip_common_utf8(const unsigned char* data, std::size_t from,
                                           std::size_t size);

/// The ways skip_common_utf8 can go: eight bytes at a time where no SSE2 path is built,
/// thirty-two with SSE2, sixty-four with AVX2 where the processor has it (the best is taken).
enum class utf8_skip_way { portable, sse2, avx2 };

/// The ways this build has on this processor, so that tests can hold each to the same rules.
[[nodiscard]] std::vector<utf8_skip_way> utf8_skip_ways();

/// skip_common_utf8 by way of `way`, one of utf8_skip_ways().
[[nodiscard]] std::size_t skip_common_utf8(const unsigned char* data, std::size_t from,
                                           std::size_t size, utf8_skip_way way);

}  // namespace sakubun
