/*
 * Validates a compiled gettext catalog once, at construction, and then answers lookups straight
 * from its bytes without copying any string. The constructor checks the header, both tables and
 * the order of the originals; the later searches rely on those checks and do not repeat them. Each
 * lookup ends in one binary search that yields the whole translation, from which a single plural
 * form is cut.
 */
#include "message_catalog.h"

#include <charconv>
#include <string>

namespace sakubun::messages {
namespace {

constexpr std::uint32_t magic = 0x950412DE;
constexpr std::size_t header_size = 28;  // magic, revision, count and two table offsets, hash table
constexpr std::size_t table_entry_size = 8;  // length, offset

// The caller must make sure that four bytes exist at `at`. The bytes DE 12 04 95 give 0x950412DE
// when read as little-endian.
[[nodiscard]] std::uint32_t read_word(std::span<const unsigned char> bytes, std::size_t at,
                                      bool big_endian) noexcept {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t shift = big_endian ? 8 * (3 - i) : 8 * i;
    value |= static_cast<std::uint32_t>(bytes[at + i]) << shift;
  }
  return value;
}

// The number after "nplurals=" in a catalog's header, or none.
[[nodiscard]] std::optional<std::size_t> stated_plural_forms(std::string_view header) {
  constexpr std::string_view label = "nplurals=";
  const std::size_t at = header.find(label);
  if (at == std::string_view::npos) return std::nullopt;
  const char* first = header.data() + at + label.size();
  std::size_t forms = 0;
  // Parsing stops at the first character that is no digit, so "nplurals=1; plural=0;" gives 1. A
  // missing number, one too large for the type, or zero counts as not stated.
  const auto [end, error] = std::from_chars(first, header.data() + header.size(), forms);
  if (error != std::errc{} || forms == 0) return std::nullopt;
  return forms;
}

}  // namespace

message_catalog::message_catalog(std::span<const unsigned char> bytes) {
  // A failed read may already have set the bytes, the count and the offsets, so the whole object
  // is reset to the empty state.
  if (!read(bytes)) {
    *this = message_catalog();
    return;
  }
  // The header is stored as the translation of the empty string. Without one, plural_forms_ keeps
  // its default of 2.
  if (const auto header = find_whole("")) {
    plural_forms_ = stated_plural_forms(*header).value_or(2);
  }
}

std::uint32_t message_catalog::word(std::size_t at) const noexcept {
  return read_word(bytes_, at, big_endian_);
}

bool message_catalog::read(std::span<const unsigned char> bytes) {
  if (bytes.size() < header_size) return false;
  if (read_word(bytes, 0, false) == magic) {
    big_endian_ = false;
  } else if (read_word(bytes, 0, true) == magic) {
    big_endian_ = true;
  } else {
    return false;
  }
  // Must be set, like the byte order above, before the first call of word(), which reads through
  // both.
  bytes_ = bytes;
  // Major revisions 0 and 1 share the tables read here (1 adds strings this reader ignores).
  if (word(4) >> 16 > 1) return false;
  count_ = word(8);
  originals_ = word(12);
  translations_ = word(16);
  // In 64 bits, so that no count or offset in a damaged file can wrap around.
  const std::uint64_t table_size = std::uint64_t{count_} * table_entry_size;
  if (originals_ + table_size > bytes.size() || translations_ + table_size > bytes.size()) {
    return false;
  }
  for (std::uint32_t i = 0; i < count_; ++i) {
    // This check has to come before key(), which dereferences the result of string_at() untested.
    // The order must be strictly ascending, so two entries with the same key make the catalog
    // invalid.
    if (!string_at(originals_, i) || !string_at(translations_, i)) return false;
    // The search below relies on the order msgfmt writes.
    if (i > 0 && !(key(i - 1) < key(i))) return false;
  }
  return true;
}

std::optional<message_catalog::string_ref> message_catalog::string_at(std::uint32_t table,
                                                                      std::uint32_t index) const {
  const std::size_t at = table + std::size_t{index} * table_entry_size;
  const string_ref ref{word(at), word(at + 4)};
  // The string and the NUL after it lie inside the catalog.
  if (std::uint64_t{ref.offset} + ref.length >= bytes_.size()) return std::nullopt;
  // The bound above is strict, which leaves this byte at offset + length inside the catalog.
  if (bytes_[ref.offset + ref.length] != 0) return std::nullopt;
  return ref;
}

std::string_view message_catalog::text(string_ref ref) const noexcept {
  return {reinterpret_cast<const char*>(bytes_.data()) + ref.offset, ref.length};
}

// Only for an index below count_ in a catalog whose strings have passed read(), or are just being
// checked by it.
std::string_view message_catalog::key(std::uint32_t index) const {
  const std::string_view original = text(*string_at(originals_, index));
  return original.substr(0, original.find('\0'));
}

// Searches the half-open range from low up to high, so an empty catalog returns none without
// touching its bytes.
std::optional<std::string_view> message_catalog::find_whole(std::string_view original) const {
  std::uint32_t low = 0;
  std::uint32_t high = count_;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::string_view candidate = key(middle);
    if (candidate == original) {
      const std::string_view translation = text(*string_at(translations_, middle));
      // An entry that exists but has no translated text is reported as missing, so the caller can
      // fall back to the original.
      if (translation.empty()) return std::nullopt;
      return translation;
    }
    if (candidate < original) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> message_catalog::find(std::string_view original) const {
  return find_plural(original, 0);
}

std::optional<std::string_view> message_catalog::find(std::string_view context,
                                                      std::string_view original) const {
  // A catalog keys a message under a context as the context, EOT, and the message.
  std::string keyed(context);
  keyed += '\x04';
  keyed += original;
  // The joined key is needed only during the search; the returned view points into the catalog,
  // not into this local string.
  return find(keyed);
}

std::optional<std::string_view> message_catalog::find_plural(std::string_view singular,
                                                             std::size_t form) const {
  const std::optional<std::string_view> whole = find_whole(singular);
  if (!whole) return std::nullopt;
  std::string_view rest = *whole;
  // Each round drops one form and its NUL: for form 1 of "a", NUL, "b", the rest becomes "b". The
  // last form has no NUL within the view, so asking for one more returns none.
  for (std::size_t i = 0; i < form; ++i) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(end + 1);
  }
  return rest.substr(0, rest.find('\0'));
}

}  // namespace sakubun::messages
