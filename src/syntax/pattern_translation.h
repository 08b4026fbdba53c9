// Turns a parsed key into a PCRE2 pattern.
//
// The key parser owns the dialect; PCRE2 is only the matching backend. The pattern we hand
// it never depends on how PCRE2 would read the user's text: every character is written as
// \x{...}, every class, anchor and case-insensitive character as an explicit construct for
// the flags in force, and no PCRE2 option changes what the pattern means. Groups keep
// their numbers (names are resolved by us), so PCRE2's capture offsets are ours too.
#pragma once

#include <string>

#include "key_parser.h"

namespace sakubun {

/// Counts above this must be split, because PCRE2 accepts no larger.
inline constexpr std::uint32_t pcre2_max_count = 65535;

/// The PCRE2 pattern for `key`. Throws substitution_error (key_too_large) for repetitions
/// that cannot be expressed within PCRE2's limits.
[[nodiscard]] std::string translate_to_pcre2(const parsed_key& key);

}  // namespace sakubun
