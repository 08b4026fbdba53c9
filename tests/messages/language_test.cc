// The language a POSIX locale setting chooses: which setting decides, and which names are
// Japanese.
#include "language.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using sakubun::messages::language;
using sakubun::messages::language_of_locale;

// The settings stand in the order LC_ALL, LC_MESSAGES, LANG, and the first that is neither null
// nor empty decides alone. A deciding name that is not Japanese ends the search: "C" in lc_all
// gives English though both settings after it are Japanese. With nothing set the answer is
// English.
TEST(language_of_locale, takes_the_first_setting_given_in_the_order_gettext_reads_them) {
  struct setting_case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    language expected;
  };
  const setting_case cases[] = {
      {nullptr, nullptr, nullptr, language::english},
      {nullptr, nullptr, "ja_JP.UTF-8", language::japanese},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", language::japanese},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", language::english},
      {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", language::japanese},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", language::english},
      // Set but empty counts as not set.
      {"", "", "ja_JP.UTF-8", language::japanese},
      {"", "en_GB", "ja_JP.UTF-8", language::english},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "(unset)") + " / " +
                 (c.lc_messages ? c.lc_messages : "(unset)") + " / " +
                 (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(language_of_locale({c.lc_all, c.lc_messages, c.lang}), c.expected);
  }
}

// Only a name whose part before the first "_", "." or "@" is exactly "ja" is Japanese. A bare
// prefix test would wrongly take "jam_JM", the territory in "en_JP.UTF-8" does not count, and
// "JA_JP" shows that case does.
TEST(language_of_locale, reads_the_language_before_territory_code_set_and_modifier) {
  struct name_case {
    const char* name;
    language expected;
  };
  const name_case cases[] = {
      {"ja", language::japanese},           {"ja_JP", language::japanese},
      {"ja_JP.eucJP", language::japanese},  {"ja.UTF-8", language::japanese},
      {"ja@cjknarrow", language::japanese}, {"POSIX", language::english},
      {"jam_JM", language::english},        {"en_JP.UTF-8", language::english},
      {"JA_JP", language::english},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(language_of_locale({c.name}), c.expected);
  }
}

}  // namespace
