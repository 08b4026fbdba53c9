// Which keys match among lists of texts, found with the engine's own matching, so that a key
// written as a pattern counts exactly as it does when the text is composed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "substitution.h"

namespace sakubun {

/// What searching the texts for one key found.
enum class key_presence {
  absent,       ///< the key matches in none of the texts
  found,        ///< the key matches in at least one of the first texts
  found_later,  ///< the key matches only in the later texts
  unknown,      ///< the key is faulty, or a search for it stopped at the engine's limits
};

/// Lists of texts searched one after another.
using text_lists = std::initializer_list<std::span<const std::string_view>>;

/// For each of `keys`, whether it matches in any of `texts` and, if not, in any of
/// `later_texts`. Each key is searched for in each text as written, not in what earlier keys
/// would make of it. A faulty key or a search that stops gives `unknown` for that key and
/// leaves the others' answers whole.
[[nodiscard]] std::vector<key_presence> find_matching_keys(substitution_engine& engine,
                                                           std::span<const std::string_view> keys,
                                                           text_lists texts,
                                                           text_lists later_texts = {});

/// A key found among lines, and where.
struct key_in_lines {
  std::size_t key;         ///< its index in the keys searched for
  std::size_t line_start;  ///< the byte offset of the first line it matches in
};

/// Those of `keys` that match in `lines` (text lines one after another, each searched alone,
/// as a frame is rewritten), by index, each with the first line it matches in. A faulty key,
/// or one whose search stops, is left out. The lines are searched as a whole for where any
/// key may first stand, and a key once found is searched for no more: a large frame where
/// the keys stand nowhere costs one quick pass over it.
[[nodiscard]] std::vector<key_in_lines> keys_in_lines(substitution_engine& engine,
                                                      std::span<const std::string_view> keys,
                                                      std::string_view lines);

/// The index of the first of `texts` that `key` matches in; nothing when it matches in none,
/// is faulty or stops. Searches for the one key alone: meant for the few keys a note is about.
[[nodiscard]] std::optional<std::size_t> find_first_text(substitution_engine& engine,
                                                         std::string_view key,
                                                         std::span<const std::string_view> texts);

}  // namespace sakubun
