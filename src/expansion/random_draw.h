// The random source of every draw, and a draw from it that favours no alternative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sakubun {

/// The random source of every draw: each call gives 64 uniformly distributed bits.
/// The program hands in a generator seeded from the system; tests hand in a seeded or
/// scripted one.
using random_bits = std::function<std::uint64_t()>;

/// Picks an index below `count` (which must be positive), every index equally likely.
/// Draws are rejected and redrawn where a plain remainder would favour the low indices.
[[nodiscard]] std::size_t choose_uniform(std::size_t count, const random_bits& random);

/// The highest draw that choose_uniform takes for `count` alternatives. Above it are 2^64 mod
/// count values, which would give the low indices one extra chance each: drawing again past
/// them keeps every index equally likely.
[[nodiscard]] std::uint64_t highest_fair_draw(std::size_t count);

/// The first draw of `random` that is not above `highest`.
[[nodiscard]] std::uint64_t fair_draw(const random_bits& random, std::uint64_t highest);

}  // namespace sakubun
