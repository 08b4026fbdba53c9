#include "substitution.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "code_points.h"
#include "message_format.h"
#include "substitution_internals.h"
#include "translation.h"

namespace sakubun {
namespace {

std::size_t next_code_point(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

[[noreturn]] void throw_too_large(std::string_view text, std::size_t at, std::size_t size) {
  throw substitution_error(
      substitution_fault{fault_subject::text,
                         fault_kind::text_too_large,
                         count_code_points(text.substr(0, at)),
                         {},
                         // xgettext:python-brace-format
                         format_message(tr("would reach {0} bytes"), {grouped_digits(size)})});
}

// Makes room in `out` for the text before a match (from `copied` to `at`) and the match's
// replacement, or throws once they would pass `max_size`. The room grows by doubling, as
// appending would, but never past max_size: a text at the limit is not copied into a buffer
// twice its size. `bound` is at most what the replacement appends, and lets most matches
// pass without working that out.
void make_room(std::string& out, std::string_view text, std::size_t copied, std::size_t at,
               replacement_ref replacement, std::size_t bound, const PCRE2_SIZE* ovector,
               std::size_t max_size) {
  const std::size_t before = out.size() + (at - copied);
  if (bound <= out.capacity() - std::min(before, out.capacity()) && before + bound <= max_size) {
    return;
  }
  const std::size_t needed = before + replacement.written_size(ovector);
  if (needed > max_size || needed < out.size()) [[unlikely]]
    throw_too_large(text, at, needed);
  if (needed > out.capacity())
    out.reserve(std::min(max_size, std::max(needed, 2 * out.capacity())));
}

// Copies the rest of the text after the last match, within max_size.
void finish(std::string& out, std::string_view text, std::size_t copied, std::size_t max_size) {
  const std::size_t needed = out.size() + (text.size() - copied);
  if (needed > max_size) [[unlikely]]
    throw_too_large(text, text.size(), needed);
  out.append(text.data() + copied, text.size() - copied);
}

}  // namespace

bool is_plain_text_key(std::string_view key) {
  static constexpr std::string_view special = ".^$*+?{}[]\\|()";
  static const auto table = [] {
    std::array<bool, 256> is_special{};
    for (const char c : special) is_special[static_cast<unsigned char>(c)] = true;
    return is_special;
  }();
  if (key.empty()) return false;
  for (const char c : key) {
    if (table[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

namespace {

// Writes `text` into `out` with `inserted` in place of each needle of `needle_size` bytes
// that `places` gives, the first at `at`, and tells `on_match` where each match was and
// where its replacement went. `out` is written through its bytes and grown only where they
// run short, so that what it held before needs no clearing and a match costs two copies.
template <class on_match_fn>
void write_replaced(text_places& places, std::size_t at, std::size_t needle_size,
                    std::string_view inserted, std::string_view text, std::string& out,
                    std::size_t max_size, on_match_fn on_match) {
  std::size_t written = 0;
  std::size_t copied = 0;
  auto write = [&](const char* bytes, std::size_t size) {
    std::memcpy(out.data() + written, bytes, size);
    written += size;
  };
  auto make_room = [&](std::size_t needed, std::size_t where) {
    if (needed > max_size) [[unlikely]]
      throw_too_large(text, where, needed);
    if (needed > out.size()) {
      out.resize(std::min(max_size, std::max({needed, 2 * out.size(), text.size()})));
    }
  };
  for (; at != std::string_view::npos; at = places.next()) {
    make_room(written + (at - copied) + inserted.size(), at);
    write(text.data() + copied, at - copied);
    const std::size_t out_start = written;
    write(inserted.data(), inserted.size());
    on_match(at, out_start, written);
    copied = at + needle_size;
  }
  make_room(written + (text.size() - copied), text.size());
  write(text.data() + copied, text.size() - copied);
  out.resize(written);
}

}  // namespace

bool replace_text(std::string_view needle, std::span<const std::size_t> groups,
                  std::span<PCRE2_SIZE> ovector, replacement_ref replacement, std::string_view text,
                  std::string& out, std::size_t max_size, substitution_observer* observer) {
  text_places places(text, needle);
  const std::size_t at = places.next();
  if (at == std::string_view::npos) return false;
  // Every match is the needle itself, with its groups in the same places: the replacement
  // comes out the same every time, so it is written once, and copied from there after.
  const replacement_template* const parsed = replacement.parsed;
  if (parsed == nullptr && observer == nullptr) {
    write_replaced(places, at, needle.size(), replacement.text, text, out, max_size,
                   [](std::size_t, std::size_t, std::size_t) {});
    return true;
  }
  std::string written;
  if (parsed != nullptr) {
    for (std::size_t k = 0; k < groups.size(); ++k) ovector[k] = groups[k];
    parsed->write(needle, ovector.data(), written);
  }
  const std::string_view inserted =
      parsed != nullptr ? std::string_view(written) : replacement.text;
  std::vector<written_piece> pieces;  // the same for every match
  if (observer != nullptr && observer->needs_pieces())
    (void)replacement.pieces(ovector.data(), pieces);
  if (observer == nullptr) {
    write_replaced(places, at, needle.size(), inserted, text, out, max_size,
                   [](std::size_t, std::size_t, std::size_t) {});
  } else if (observer->joins_adjacent_matches()) {
    // Matches side by side are told as one.
    std::size_t start = 0, end = 0, out_start = 0, out_end = 0;
    bool pending = false;
    write_replaced(places, at, needle.size(), inserted, text, out, max_size,
                   [&](std::size_t match_at, std::size_t written_from, std::size_t written_to) {
                     if (pending && match_at == end) {
                       end = match_at + needle.size();
                       out_end = written_to;
                       return;
                     }
                     if (pending) observer->matched(start, end, out_start, out_end, {});
                     start = match_at, end = match_at + needle.size();
                     out_start = written_from, out_end = written_to;
                     pending = true;
                   });
    if (pending) observer->matched(start, end, out_start, out_end, {});
  } else {
    write_replaced(places, at, needle.size(), inserted, text, out, max_size,
                   [&](std::size_t match_at, std::size_t out_start, std::size_t out_end) {
                     observer->matched(match_at, match_at + needle.size(), out_start, out_end,
                                       pieces);
                   });
  }
  return true;
}

bool replace_text(std::string_view needle, replacement_ref replacement, std::string_view text,
                  std::string& out, std::size_t max_size, substitution_observer* observer) {
  const std::size_t whole[2] = {0, needle.size()};
  PCRE2_SIZE ovector[2] = {0, needle.size()};
  return replace_text(needle, whole, ovector, replacement, text, out, max_size, observer);
}

namespace {

// The template of `text` for a key with these groups, parsed on first use and kept in
// `templates`; its fault is thrown every time it is asked for.
const replacement_template& template_in(string_map<template_entry>& templates,
                                        std::string_view text, int group_count,
                                        const std::map<std::string, int, std::less<>>& names) {
  auto found = templates.find(text);
  if (found == templates.end()) {
    template_entry entry;
    try {
      entry.compiled = parse_replacement(text, group_count, names);
    } catch (const substitution_error& e) {
      entry.fault = e.fault();
    }
    found = templates.emplace(std::string(text), std::move(entry)).first;
  }
  if (found->second.fault) throw substitution_error(*found->second.fault);
  return *found->second.compiled;
}

}  // namespace

const replacement_template& key_entry::replacement(std::string_view text) {
  return template_in(templates, text, compiled->group_count(), compiled->group_names());
}

const replacement_template& substitution_engine::cache::plain_key_template(std::string_view text) {
  static const std::map<std::string, int, std::less<>> no_names;
  return template_in(plain_key_templates, text, 0, no_names);
}

key_entry& substitution_engine::cache::key(std::string_view text) {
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

bool replace_matches(compiled_key& key, replacement_ref replacement, std::string_view text,
                     std::string& out, const match_resources& resources, std::size_t max_size,
                     substitution_observer* observer) {
  if (key.exact_text()) {
    return replace_text(*key.exact_text(), key.exact_groups(), key.exact_ovector(), replacement,
                        text, out, max_size, observer);
  }
  if ((!key.required_text().empty() &&
       find_text(text, key.required_text(), 0) == std::string_view::npos) ||
      (key.required_run() != nullptr && !key.required_run()->occurs_in(text))) {
    return false;
  }
  out.clear();

  bool found = false;
  std::size_t copied = 0;  // text before this is in `out` already
  std::size_t p = 0;
  bool empty_match_at_p = false;  // the previous match was empty and ended at p
  search_budget budget(text.size(), resources.limits());
  std::vector<written_piece> pieces;  // for the observer
  const bool needs_pieces = observer != nullptr && observer->needs_pieces();
  for (;;) {
    if (empty_match_at_p) {
      // No second empty match at the same place: only a non-empty match starting right
      // here will do; failing that, the search goes on one character further.
      if (!key.match(text, p, PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART, resources, budget)) {
        if (p >= text.size()) break;
        p = next_code_point(text, p);
        empty_match_at_p = false;
        continue;
      }
    } else if (!key.match(text, p, 0, resources, budget)) {
      break;
    }
    const PCRE2_SIZE* ovector = key.ovector();
    std::size_t start = ovector[0], end = ovector[1];
    make_room(out, text, copied, start, replacement, replacement.written_size_bound(end - start),
              ovector, max_size);
    out.append(text.data() + copied, start - copied);
    const std::size_t out_start = out.size();
    replacement.write(text, ovector, out);
    if (observer != nullptr) {
      observer->matched(
          start, end, out_start, out.size(),
          needs_pieces ? replacement.pieces(ovector, pieces) : std::span<const written_piece>());
    }
    copied = end;
    found = true;
    empty_match_at_p = start == end;
    p = end;
  }
  if (!found) return false;
  finish(out, text, copied, max_size);
  return true;
}

substitution_engine::substitution_engine(const search_limits& limits)
    : cache_(std::make_unique<cache>(limits)) {}
substitution_engine::~substitution_engine() = default;

const search_limits& substitution_engine::limits() const { return cache_->resources.limits(); }

bool substitution_engine::substitute_all_into(std::string_view key, std::string_view replacement,
                                              std::string_view text, std::string& out) {
  // The key is checked before the replacement, and both before the text is looked at.
  key_entry& entry = cache_->key(key);
  if (entry.fault) throw substitution_error(*entry.fault);
  // A replacement without a backslash is its own text, whatever the key, and never faulty.
  const replacement_ref ref = replacement.find('\\') == std::string_view::npos
                                  ? replacement_ref{nullptr, replacement}
                                  : replacement_ref{&entry.replacement(replacement), {}};
  if (replace_matches(*entry.compiled, ref, text, out, cache_->resources,
                      grown_size_limit(text.size(), cache_->resources.limits().max_growth))) {
    return true;
  }
  out.assign(text);
  return false;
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
