// Unicode facts the dialect needs beyond what the matching engine knows: character names
// and identifiers. Both come from ICU.
#pragma once

#include <optional>
#include <string_view>

namespace sakubun {

/// The one character that `name` names (case ignored; aliases count), or nothing.
[[nodiscard]] std::optional<char32_t> lookup_character_name(std::u32string_view name);

/// Whether `name` is an identifier: a letter or "_", then letters, digits, marks or "_".
[[nodiscard]] bool is_identifier(std::u32string_view name);

}  // namespace sakubun
