// Where the program writes a message, it marks the text with tr(): the text is extracted into
// po/sakubun.pot and given back in the current language (see language.h). Texts kept in
// tables are marked with tr_noop() and pass through tr() where they are written.
#pragma once

#include <cstddef>
#include <string_view>

#include "language.h"
#include "message_catalog.h"

namespace sakubun {

/// `english` in the current language: its translation, or `english` itself when the
/// language is English or the catalog has none for it.
[[nodiscard]] std::string_view tr(std::string_view english);

/// The message for `count` things in the current language: `singular` or `plural` in English,
/// the catalog's form for `count` in another language.
[[nodiscard]] std::string_view tr_n(std::string_view singular, std::string_view plural,
                                    std::size_t count);

/// Marks a text for extraction without translating it: it is translated where it is used.
[[nodiscard]] constexpr std::string_view tr_noop(std::string_view english) { return english; }

namespace messages {

/// The catalog compiled into the program for `chosen`; an empty one for English.
[[nodiscard]] const message_catalog& built_in_catalog(language chosen);

}  // namespace messages

}  // namespace sakubun
