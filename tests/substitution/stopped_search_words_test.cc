// Why a search stopped, as a diagnostic gives it: PCRE2's own English for an English user, the
// catalog's words for a Japanese one, and PCRE2's English for a reason the program has no
// words for.
#include <gtest/gtest.h>

#include <string>

#include "compiled_key.h"
#include "language.h"

namespace {

std::string engine_english(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

TEST(stopped_search_words, are_the_engines_english_or_the_users_language) {
  using sakubun::messages::language;
  using sakubun::messages::scoped_language;
  struct words_case {
    int code;
    std::string japanese;
  };
  const words_case cases[] = {
      {PCRE2_ERROR_MATCHLIMIT, "超えたのは回数の上限です"},
      {PCRE2_ERROR_DEPTHLIMIT, "超えたのは深さの上限です"},
      {PCRE2_ERROR_HEAPLIMIT, "超えたのはメモリーの上限です"},
      {PCRE2_ERROR_JIT_STACKLIMIT, "超えたのは JIT スタック（調べるための作業領域）の上限です"},
      {PCRE2_ERROR_NOMEMORY, "メモリーが足りません"},
      // No words of ours: the engine's, in both languages.
      {PCRE2_ERROR_BADOPTION, engine_english(PCRE2_ERROR_BADOPTION)},
  };
  for (const words_case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(sakubun::stopped_search_words(c.code), engine_english(c.code));
    const scoped_language japanese(language::japanese);
    EXPECT_EQ(sakubun::stopped_search_words(c.code), c.japanese);
  }
}

}  // namespace
