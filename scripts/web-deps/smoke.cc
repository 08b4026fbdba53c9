// Checks, in WebAssembly under Node, what the engine asks of PCRE2 and ICU: a
// UTF pattern matched without JIT, character names, case folding, and the
// Japanese legacy-encoding converters. Prints one line per check; exits 1 if
// any fails.
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

void check_pcre2() {
  uint32_t jit = 1;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  check(jit == 0, "PCRE2 built without JIT");
  // "あいう" then a full-width digit, found after ASCII text; \d needs UCP for it.
  const std::string subject = "abc \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xEF\xBC\x97 end";
  const std::string pattern = "(\\p{Hiragana}+)(\\d)";
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &error_offset, nullptr);
  check(code != nullptr, "pcre2_compile with PCRE2_UTF | PCRE2_UCP");
  if (code == nullptr) return;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                       match, nullptr);
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
  check(rc == 3 && ovector[2] == 4 && ovector[3] == 13 && ovector[4] == 13 && ovector[5] == 16,
        "UTF match of hiragana and a full-width digit, byte offsets 4..13, 13..16");
  pcre2_match_data_free(match);
  pcre2_code_free(code);
}

void check_icu() {
  UErrorCode status = U_ZERO_ERROR;
  UChar32 c = u_charFromName(U_EXTENDED_CHAR_NAME, "HIRAGANA LETTER A", &status);
  check(U_SUCCESS(status) && c == 0x3042, "u_charFromName HIRAGANA LETTER A = U+3042");
  check(u_foldCase(0x1E9E, U_FOLD_CASE_DEFAULT) == 0xDF, "u_foldCase U+1E9E = U+00DF");
  const char* names[] = {"Shift_JIS", "EUC-JP"};
  for (const char* name : names) {
    status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    std::string what = std::string("ucnv_open ") + name;
    check(converter != nullptr && U_SUCCESS(status), what.c_str());
    if (converter != nullptr) ucnv_close(converter);
  }
}

}  // namespace

int main() {
  check_pcre2();
  check_icu();
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
