// UTF-8 text as JavaScript counts and holds it: UTF-16 code units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sakubun::web {

/// How many UTF-16 code units the UTF-8 text `text` takes: the offsets JavaScript counts in.
/// Every byte that is not a continuation byte starts a character, and one from F0 on a
/// surrogate pair.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

/// Appends `text` as UTF-16 code units: exactly utf16_length(text) of them, so that offsets
/// counted by it hold in the result. A malformed sequence becomes U+FFFD (twice where it
/// starts with a byte from F0 on); the engine's text is valid UTF-8 and has none.
void append_utf16(std::u16string& out, std::string_view text);

}  // namespace sakubun::web
