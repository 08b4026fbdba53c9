// The engine's cache of compiled keys and templates, and the scan that applies one key to
// one text. Shared by substitution_engine and substitution_sequence.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "compiled_key.h"
#include "replacement_template.h"
#include "substitution.h"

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

  /// The entry for `key`, compiled on first use; never throws (a fault is kept in it).
  key_entry& key(std::string_view key);
};

/// Replaces every match of `key` in `text` by `replacement`, writing the result to `out`
/// (cleared first). Returns whether there was a match.
bool replace_matches(compiled_key& key, const replacement_template& replacement,
                     std::string_view text, std::string& out, const match_resources& resources);

/// Where `needle` (not empty) first occurs in `text` at or after `from`, or npos.
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from);

}  // namespace sakubun
