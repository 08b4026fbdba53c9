// What a grammar does across many compositions, as the page asks for it: the files' bytes
// in, the coverage of every definition line and the variety out, as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sakubun::web {

/// Composes `count` times, composition i drawing from seeded_random(seed + i), so that the
/// first is the one composed with `seed` itself, and gives what each definition did as one
/// JSON object (the type Analysis of sakubun-engine.d.ts; columns in UTF-16 code units), or
/// `null` when the files have a fault: the composition says which. `progress` is told how many
/// compositions are done after each one.
[[nodiscard]] std::string analysis_json(std::string words, std::string phrases, std::string frame,
                                        std::uint64_t seed, std::size_t count,
                                        const std::function<void(std::size_t)>& progress = {});

}  // namespace sakubun::web
