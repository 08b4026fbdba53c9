// Which keys match among lists of texts, found with the engine's own matching, so that a key
// written as a pattern counts exactly as it does when the text is composed.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "substitution.h"
#include "substitution_sequence.h"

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

/// Keys made ready to be searched for among lines: a sequence that has checked each of them
/// once, so that it can tell where any of them may first stand.
struct key_search {
  std::shared_ptr<substitution_sequence> sequence;
  /// The keys, which must outlive the search.
  std::span<const std::string_view> keys;
  /// For each rule of the sequence, the index of its key; empty where rule i is key i.
  std::vector<std::size_t> key_of_rule;
  /// Every key is plain text without an LF, so that no match reaches from one line into the
  /// next and many lines can be searched as one text.
  bool plain_one_line_keys = false;
};

/// A search for `keys`, faulty ones left out.
[[nodiscard]] key_search search_for_keys(substitution_engine& engine,
                                         std::span<const std::string_view> keys);

/// A search for `keys` with a sequence that holds them as its rules, in order, and has
/// checked them (one that went through an apply).
[[nodiscard]] key_search search_with(std::shared_ptr<substitution_sequence> sequence,
                                     std::span<const std::string_view> keys);

/// What on_line is told of a line: where it starts in the lines, the line with its LF, and the
/// keys that match in it (their indexes, ascending). It returns whether to go on.
using line_with_keys =
    std::function<bool(std::size_t start, std::string_view line, std::span<const std::size_t>)>;

/// Calls `on_line` for each line of `lines` (text lines one after another, each searched
/// alone, as a frame is rewritten) in which at least one key of `search` matches that is not
/// `settled` (by key index; on_line may settle more), in order, until it returns false. A
/// faulty key, or one whose search stops, is left out from there on. The lines are searched
/// as a whole for where any key may first stand: a large frame where the keys stand nowhere
/// costs one quick pass over it.
void for_each_line_with_keys(key_search& search, std::string_view lines,
                             const std::vector<bool>& settled, const line_with_keys& on_line);

/// The index of the first of `texts` that `key` matches in; nothing when it matches in none,
/// is faulty or stops. Searches for the one key alone: meant for the few keys a note is about.
[[nodiscard]] std::optional<std::size_t> find_first_text(substitution_engine& engine,
                                                         std::string_view key,
                                                         std::span<const std::string_view> texts);

}  // namespace sakubun
