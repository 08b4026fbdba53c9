/*
 * Answers two questions about names with the help of ICU: which character a name stands for,
 * trying Unicode names, then ICU's aliases, then a local table, and whether a name has the form of
 * an identifier.
 */
#include "unicode_lookup.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <utility>

namespace sakubun {
namespace {

struct name_alias {
  std::string_view name;
  char32_t code_point;
};

// Control names, abbreviations and figments, which ICU does not look up.
constexpr name_alias name_aliases[] = {
#include "name_aliases.inc"
};

// Binary search: the table must be sorted by name in byte order and hold upper-case names, or
// entries will be missed.
std::optional<char32_t> lookup_alias(const std::string& upper_name) {
  auto it = std::lower_bound(std::begin(name_aliases), std::end(name_aliases), upper_name,
                             [](const name_alias& a, const std::string& n) { return a.name < n; });
  if (it == std::end(name_aliases) || it->name != upper_name) return std::nullopt;
  return it->code_point;
}

}  // namespace

std::optional<char32_t> lookup_character_name(std::u32string_view name) {
  // ICU takes names as invariant characters; anything outside printable ASCII names nothing.
  std::string ascii;
  ascii.reserve(name.size());
  for (char32_t c : name) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    // Upper case is what the alias table is searched with; a (0x61) becomes A (0x41).
    ascii.push_back(static_cast<char>(c >= U'a' && c <= U'z' ? c - 0x20 : c));
  }
  for (UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS}) {
    // Reset for each try, since ICU functions do nothing when handed a status that already holds a
    // failure.
    UErrorCode status = U_ZERO_ERROR;
    UChar32 c = u_charFromName(choice, ascii.c_str(), &status);
    if (U_SUCCESS(status)) return static_cast<char32_t>(c);
  }
  return lookup_alias(ascii);
}

bool is_identifier(std::u32string_view name) {
  if (name.empty()) return false;
  auto first = static_cast<UChar32>(name.front());
  // The underscore is let in by hand because it lacks XID_Start, though it has XID_Continue.
  if (first != U'_' && !u_hasBinaryProperty(first, UCHAR_XID_START)) return false;
  for (char32_t c : name.substr(1)) {
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_CONTINUE)) return false;
  }
  return true;
}

}  // namespace sakubun
