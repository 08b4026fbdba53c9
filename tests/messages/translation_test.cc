// The catalog built into the program and the current language: what tr() and tr_n() give.
#include "translation.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using sakubun::tr;
using sakubun::tr_n;
using sakubun::messages::current_language;
using sakubun::messages::language;
using sakubun::messages::scoped_language;

// A message with a plural form in po/ja.po.
constexpr std::string_view one_field =
    "write the line as key:alternatives, with one half-width \":\" (it has {1} field separated "
    "by \":\"; line position {0}, counted from 0)";
// Differs from one_field in "fields" alone. Both must stay the same, byte for byte, as the texts
// in the catalog, or the Japanese lookup below finds nothing and gives English.
constexpr std::string_view many_fields =
    "write the line as key:alternatives, with one half-width \":\" (it has {1} fields separated "
    "by \":\"; line position {0}, counted from 0)";

TEST(translation, speaks_the_current_language_and_english_where_the_catalog_has_nothing) {
  ASSERT_EQ(current_language(), language::english);
  EXPECT_EQ(tr("error"), "error");
  {
    // The language holds as long as this object lives, so it needs a name and a block of its own:
    // an unnamed one would be gone before the next line.
    const scoped_language japanese(language::japanese);
    EXPECT_EQ(tr("error"), "エラー");
    EXPECT_EQ(tr("warning"), "警告");
    EXPECT_EQ(tr("a message the catalog does not hold"), "a message the catalog does not hold");
  }
  // The language in force before comes back.
  EXPECT_EQ(current_language(), language::english);
  EXPECT_EQ(tr("error"), "error");
}

TEST(translation, chooses_the_plural_form_by_the_rule_of_the_language) {
  EXPECT_EQ(tr_n(one_field, many_fields, 1), one_field);
  EXPECT_EQ(tr_n(one_field, many_fields, 0), many_fields);
  EXPECT_EQ(tr_n(one_field, many_fields, 3), many_fields);
  const scoped_language japanese(language::japanese);
  // Japanese has one form for every count.
  const std::string_view one = tr_n(one_field, many_fields, 1);
  // Checking how the text starts proves that it came from the catalog; two equal English texts
  // would pass the next comparison as well.
  EXPECT_TRUE(one.starts_with("定義行")) << one;
  EXPECT_EQ(tr_n(one_field, many_fields, 3), one);
  // A message the catalog lacks follows the English rule even while Japanese is current: 2 picks
  // the plural, where Japanese's single form would have picked "{0} thing".
  EXPECT_EQ(tr_n("{0} thing", "{0} things", 2), "{0} things");
}

TEST(translation, the_japanese_catalog_is_built_in_with_its_header_read) {
  const sakubun::messages::message_catalog& japanese =
      sakubun::messages::built_in_catalog(language::japanese);
  EXPECT_FALSE(japanese.empty());
  EXPECT_EQ(japanese.plural_forms(), 1u);
}

}  // namespace
