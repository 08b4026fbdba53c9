/*
 * Folds the wanted name once and each candidate in turn, so that nearness becomes plain string
 * equality, and returns the matching candidates in their original spelling.
 */
#include "near_file_names.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace sakubun {
namespace {

// One form for names that a reader would take for the same: see near_file_names.
[[nodiscard]] std::string one_form(std::string_view name) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // If ICU fails here, the text stays unnormalised and the folds below still apply.
  if (U_SUCCESS(status)) {
    icu::UnicodeString composed = nfc->normalize(text, status);
    if (U_SUCCESS(status)) text = composed;
  }
  for (int32_t i = 0; i < text.length(); ++i) {
    char16_t c = text.charAt(i);
    // NFC keeps full-width forms, so they are shifted here: U+FF12 gives 0x11 + 0x21 = 0x32, "2".
    // This comes before the lower-casing so that a full-width "A" also ends as "a".
    if (c >= u'\uFF01' && c <= u'\uFF5E') c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == u'\u3000') c = u' ';
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    text.setCharAt(i, c);
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::vector<std::string> near_file_names(std::string_view wanted,
                                         std::span<const std::string> names) {
  const std::string target = one_form(wanted);
  // Lower case suffices, since a candidate's ".TXT" is folded before the comparison.
  const std::string hidden_extension = target + ".txt";
  std::vector<std::string> near;
  for (const std::string& name : names) {
    if (name == wanted) continue;
    const std::string form = one_form(name);
    if (form == target || form == hidden_extension) near.push_back(name);
  }
  return near;
}

}  // namespace sakubun
