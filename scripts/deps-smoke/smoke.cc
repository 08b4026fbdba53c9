// Checks, on Windows or in WebAssembly, what the program asks of PCRE2 and ICU:
// a UTF pattern (JIT-compiled where SMOKE_JIT is 1), character names, case
// folding, properties, and the Japanese legacy-encoding converters. Prints one
// line per check; exits 1 if any fails.
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Running total behind the exit status: check() is its sole writer and nothing resets it, so one
// failure in any group makes main return 1.
int failures = 0;

// Records a failure and carries on instead of stopping, so a single run reports the remaining
// checks too. A caller whose next step depends on the result has to return by itself.
void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

void check_pcre2() {
  // Starts at 2, which matches neither setting of SMOKE_JIT (0 or 1), so a query that left the
  // variable unwritten would fail the check instead of passing by luck.
  uint32_t jit = 2;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  check(jit == SMOKE_JIT, SMOKE_JIT ? "PCRE2 built with JIT" : "PCRE2 built without JIT");

  // "あいう" then a full-width digit, found after ASCII text; \d needs UCP for it.
  const std::string subject = "abc \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xEF\xBC\x97 end";
  const std::string pattern = "(\\p{Hiragana}+)(\\d)";
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &error_offset, nullptr);
  check(code != nullptr, "pcre2_compile with PCRE2_UTF | PCRE2_UCP");
  if (code == nullptr) return;
#if SMOKE_JIT
  check(pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0, "pcre2_jit_compile");
  size_t jit_size = 0;
  // The size starts at 0, so the check below passes only if PCRE2 reports machine code actually
  // attached to this pattern.
  pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jit_size);
  check(jit_size > 0, "pattern has JIT code");
#endif

  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                       match, nullptr);
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
  // A return of 3 means the whole match plus two groups; it is tested first, so the group offsets
  // are read only once both are known to be set. Offsets count bytes: "abc " takes 4, three
  // hiragana of 3 bytes each end at 4 + 9 = 13, and the full-width digit ends at 16.
  check(rc == 3 && ovector[2] == 4 && ovector[3] == 13 && ovector[4] == 13 && ovector[5] == 16,
        "UTF match of hiragana and a full-width digit, byte offsets 4..13, 13..16");

  // Caseless matching across scripts: final sigma against capital sigma.
  const std::string sigma_pattern = "\xCF\x82";  // U+03C2
  const std::string sigma_subject = "\xCE\xA3";  // U+03A3
  pcre2_code* sigma =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(sigma_pattern.data()), sigma_pattern.size(),
                    PCRE2_UTF | PCRE2_CASELESS, &error, &error_offset, nullptr);
#if SMOKE_JIT
  // pcre2_match uses JIT code by itself when a pattern has it, so with SMOKE_JIT at 1 the match
  // below exercises caseless matching in the JIT.
  pcre2_jit_compile(sigma, PCRE2_JIT_COMPLETE);
#endif
  pcre2_match_data* sigma_match = pcre2_match_data_create_from_pattern(sigma, nullptr);
  // The pattern has no groups, so a successful match returns 1. Both characters fold to U+03C3,
  // which is why they match.
  check(pcre2_match(sigma, reinterpret_cast<PCRE2_SPTR>(sigma_subject.data()), sigma_subject.size(),
                    0, 0, sigma_match, nullptr) == 1,
        "caseless UTF match of U+03C2 against U+03A3");
  pcre2_match_data_free(sigma_match);
  pcre2_code_free(sigma);
  pcre2_match_data_free(match);
  pcre2_code_free(code);
}

void check_names() {
  UErrorCode status = U_ZERO_ERROR;
  UChar32 c = u_charFromName(U_EXTENDED_CHAR_NAME, "HIRAGANA LETTER A", &status);
  check(U_SUCCESS(status) && c == 0x3042, "u_charFromName HIRAGANA LETTER A = U+3042");
  // ICU calls return at once when the status passed in already holds an error, so it is reset
  // before each call; otherwise one failed lookup would fail the next as well.
  status = U_ZERO_ERROR;
  // GHA is a formal alias; the character's own Unicode name says OI, so this lookup succeeds only
  // through the alias data.
  c = u_charFromName(U_CHAR_NAME_ALIAS, "LATIN CAPITAL LETTER GHA", &status);
  check(U_SUCCESS(status) && c == 0x01A2, "u_charFromName alias LATIN CAPITAL LETTER GHA = U+01A2");
  char name[64];
  status = U_ZERO_ERROR;
  u_charName(0x1F600, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  check(U_SUCCESS(status) && std::string_view(name) == "GRINNING FACE",
        "u_charName U+1F600 = GRINNING FACE");
}

void check_properties() {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  // Pins major and minor version exactly: an ICU with newer Unicode tables fails here even if the
  // property checks below still hold.
  check(version[0] == 15 && version[1] == 0, "Unicode 15.0");
  check(u_foldCase('A', U_FOLD_CASE_DEFAULT) == 'a', "u_foldCase A = a");
  // This is simple folding, one code point to one; full folding would give "ss", which this
  // function cannot return.
  check(u_foldCase(0x1E9E, U_FOLD_CASE_DEFAULT) == 0xDF, "u_foldCase U+1E9E = U+00DF");
  check(u_toupper(0x3C2) == 0x3A3, "u_toupper U+03C2 = U+03A3");
  check(u_charType(0x3042) == U_OTHER_LETTER, "u_charType U+3042 = Lo");
  check(u_charType(0xFF17) == U_DECIMAL_DIGIT_NUMBER, "u_charType U+FF17 = Nd");
  check(u_getIntPropertyValue(0x3042, UCHAR_EAST_ASIAN_WIDTH) == U_EA_WIDE,
        "East_Asian_Width U+3042 = W");
  check(u_getIntPropertyValue(0xFF21, UCHAR_EAST_ASIAN_WIDTH) == U_EA_FULLWIDTH,
        "East_Asian_Width U+FF21 = F");
  check(u_getIntPropertyValue(0xFF71, UCHAR_EAST_ASIAN_WIDTH) == U_EA_HALFWIDTH,
        "East_Asian_Width U+FF71 = H");
  check(u_getIntPropertyValue('A', UCHAR_EAST_ASIAN_WIDTH) == U_EA_NARROW,
        "East_Asian_Width A = Na");
  check(u_hasBinaryProperty(0x3042, UCHAR_XID_START) && !u_hasBinaryProperty('1', UCHAR_XID_START),
        "XID_Start");

  UErrorCode status = U_ZERO_ERROR;
  // The set is built by parsing a property pattern at run time; a pattern or property ICU cannot
  // resolve shows up in status, which is tested before the set is queried.
  icu::UnicodeSet cased(icu::UnicodeString(u"[:Changes_When_Casemapped:]"), status);
  check(U_SUCCESS(status) && cased.contains('A') && cased.contains(0x3A3) && !cased.contains('1') &&
            !cased.contains(0x3042),
        "UnicodeSet [:Changes_When_Casemapped:]");
}

// Opens a converter by name, decodes the bytes to UTF-16 and compares the result with the expected
// text. The converter is closed here, and a failed open ends the check early because there is
// nothing to decode with.
void check_converter(const char* name, std::string_view bytes, std::u16string_view expected) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  std::string what = std::string("ucnv_open ") + name;
  check(converter != nullptr && U_SUCCESS(status), what.c_str());
  if (converter == nullptr) return;
  UChar text[32];
  status = U_ZERO_ERROR;
  int32_t length =
      ucnv_toUChars(converter, text, 32, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  what = std::string("decode ") + name + " (" + ucnv_getName(converter, &status) + ")";
  // Success is tested first because a result too long for the 32 units is reported as an error
  // with the length it would have needed, and a view of that length would run past the buffer.
  check(U_SUCCESS(status) && std::u16string_view(text, length) == expected, what.c_str());
  ucnv_close(converter);
}

void check_converters() {
  // "日本語～①": the wave dash and the circled digit are where code page 932
  // differs from plain JIS.
  const std::string_view sjis = "\x93\xFA\x96\x7B\x8C\xEA\x81\x60\x87\x40";
  // Ten bytes make five characters. The fourth pair, 81 60, must become U+FF5E as in code page
  // 932, where plain JIS tables give U+301C. Both names below are held to this text, so
  // "Shift_JIS" has to resolve to a table with the code page 932 mappings.
  const std::u16string_view sjis_text = u"日本語\uFF5E\u2460";
  check_converter("windows-932", sjis, sjis_text);
  check_converter("Shift_JIS", sjis, sjis_text);
  check_converter("EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", u"日本語");
}

}  // namespace

int main() {
  check_pcre2();
  check_names();
  check_properties();
  check_converters();
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
