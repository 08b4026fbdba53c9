#include "substitution.h"

#include <memory>
#include <optional>
#include <unordered_map>

#include "compiled_key.h"
#include "replacement_template.h"

namespace sakubun {
namespace {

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
};

std::size_t next_code_point(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

struct substitution_engine::cache {
  match_resources resources;
  string_map<key_entry> keys;

  key_entry& key(std::string_view text) {
    auto found = keys.find(text);
    if (found != keys.end()) return found->second;
    key_entry entry;
    try {
      entry.compiled = std::make_unique<compiled_key>(text);
    } catch (const substitution_error& e) {
      entry.fault = e.fault();
    }
    return keys.emplace(std::string(text), std::move(entry)).first->second;
  }

  static const replacement_template& replacement(key_entry& key, std::string_view text) {
    auto found = key.templates.find(text);
    if (found == key.templates.end()) {
      template_entry entry;
      try {
        entry.compiled.emplace(text, key.compiled->group_count(), key.compiled->group_names());
      } catch (const substitution_error& e) {
        entry.fault = e.fault();
      }
      found = key.templates.emplace(std::string(text), std::move(entry)).first;
    }
    if (found->second.fault) throw substitution_error(*found->second.fault);
    return *found->second.compiled;
  }
};

substitution_engine::substitution_engine() : cache_(std::make_unique<cache>()) {}
substitution_engine::~substitution_engine() = default;

bool substitution_engine::substitute_all_into(std::string_view key, std::string_view replacement,
                                              std::string_view text, std::string& out) {
  // The key is checked before the replacement, and both before the text is looked at.
  key_entry& entry = cache_->key(key);
  if (entry.fault) throw substitution_error(*entry.fault);
  const replacement_template& tmpl = cache::replacement(entry, replacement);
  compiled_key& compiled = *entry.compiled;

  out.clear();
  bool found = false;
  std::size_t copied = 0;  // text before this is in `out` already
  std::size_t p = 0;
  bool empty_match_at_p = false;  // the previous match was empty and ended at p
  for (;;) {
    if (empty_match_at_p) {
      // No second empty match at the same place: only a non-empty match starting right
      // here will do; failing that, the search goes on one character further.
      if (!compiled.match(text, p, PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART, cache_->resources)) {
        if (p >= text.size()) break;
        p = next_code_point(text, p);
        empty_match_at_p = false;
        continue;
      }
    } else if (!compiled.match(text, p, 0, cache_->resources)) {
      break;
    }
    const PCRE2_SIZE* ovector = compiled.ovector();
    std::size_t start = ovector[0], end = ovector[1];
    out.append(text.substr(copied, start - copied));
    tmpl.expand(text, ovector, out);
    copied = end;
    found = true;
    empty_match_at_p = start == end;
    p = end;
    if (p > text.size()) break;
  }
  out.append(text.substr(copied));
  return found;
}

std::string substitution_engine::substitute_all(std::string_view key, std::string_view replacement,
                                                std::string_view text) {
  std::string out;
  substitute_all_into(key, replacement, text, out);
  return out;
}

std::string substitute_all(std::string_view key, std::string_view replacement,
                           std::string_view text) {
  substitution_engine engine;
  return engine.substitute_all(key, replacement, text);
}

}  // namespace sakubun
