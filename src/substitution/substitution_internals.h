// The engine's cache of compiled keys and templates, and the scan that applies one key to
// one text. Shared by substitution_engine and substitution_sequence.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "byte_search.h"
#include "compiled_key.h"
#include "replacement_template.h"
#include "substitution.h"
#include "substitution_observer.h"

namespace sakubun {

struct string_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename T>
using string_map = std::unordered_map<std::string, T, string_hash, std::equal_to<>>;

/// A compiled template, or the fault that parsing it raised.
struct template_entry {
  std::optional<replacement_template> compiled;
  std::optional<substitution_fault> fault;
};

/// A compiled key with the templates parsed against it, or the fault the key raised.
struct key_entry {
  std::unique_ptr<compiled_key> compiled;
  std::optional<substitution_fault> fault;
  string_map<template_entry> templates;

  /// The template for `replacement`, parsed once; throws its fault every time it is asked for.
  const replacement_template& replacement(std::string_view replacement);
};

struct substitution_engine::cache {
  explicit cache(const search_limits& limits) : resources(limits) {}
  match_resources resources;
  string_map<key_entry> keys;
  /// Replacements parsed for keys that are plain text: with no groups to refer to, a
  /// replacement means the same for every such key.
  string_map<template_entry> plain_key_templates;

  /// The entry for `key`, compiled on first use; never throws (a fault is kept in it).
  key_entry& key(std::string_view key);
  /// The template of `replacement` for a key that is plain text; throws its fault.
  const replacement_template& plain_key_template(std::string_view replacement);
};

/// Whether `key` is plain text: not empty, and without any character that is special in a
/// key. Such a key matches exactly its own text and can never be faulty, so it needs no
/// parsing or compiling.
[[nodiscard]] bool is_plain_text_key(std::string_view key);

/// What each match is replaced by: a parsed template, or, for a replacement without a
/// backslash, its own text, whatever the key.
struct replacement_ref {
  const replacement_template* parsed = nullptr;
  std::string_view text;

  void write(std::string_view subject, const PCRE2_SIZE* ovector, std::string& out) const {
    if (parsed != nullptr) {
      parsed->write(subject, ovector, out);
    } else {
      out.append(text);
    }
  }
  [[nodiscard]] std::size_t written_size(const PCRE2_SIZE* ovector) const {
    return parsed != nullptr ? parsed->written_size(ovector) : text.size();
  }
  /// The pieces a match wrote, for an observer, in `scratch`.
  [[nodiscard]] std::span<const written_piece> pieces(const PCRE2_SIZE* ovector,
                                                      std::vector<written_piece>& scratch) const {
    scratch.clear();
    if (parsed != nullptr) {
      parsed->written_pieces(ovector, scratch);
    } else {
      scratch.push_back({text.size(), -1, 0, text.size()});
    }
    return scratch;
  }
  [[nodiscard]] std::size_t written_size_bound(std::size_t match_size) const {
    return parsed != nullptr ? parsed->written_size_bound(match_size) : text.size();
  }
};

/// Replaces every match of `key` in `text` by `replacement`, writing the result to `out`
/// (cleared first). Returns whether there was a match; without one, `out` may hold anything,
/// since a caller that finds nothing to change keeps `text`. Throws a text_too_large fault
/// once the result passes `max_size` bytes. `observer`, if any, is told every match.
bool replace_matches(compiled_key& key, replacement_ref replacement, std::string_view text,
                     std::string& out, const match_resources& resources, std::size_t max_size,
                     substitution_observer* observer = nullptr);

/// The same for a key that matches exactly `needle` (not empty): leftmost, non-overlapping
/// occurrences. `groups` are where its groups stand in a match (see literal_facts), and
/// `ovector` room for the offsets of one match.
bool replace_text(std::string_view needle, std::span<const std::size_t> groups,
                  std::span<PCRE2_SIZE> ovector, replacement_ref replacement, std::string_view text,
                  std::string& out, std::size_t max_size,
                  substitution_observer* observer = nullptr);

/// As above, for a key that is plain text.
bool replace_text(std::string_view needle, replacement_ref replacement, std::string_view text,
                  std::string& out, std::size_t max_size,
                  substitution_observer* observer = nullptr);

}  // namespace sakubun
