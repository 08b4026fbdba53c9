// What a key requires of a text decides which keys a text can skip: a text that is said to
// be required but is not would lose matches, so each row is checked against the matcher too.
#include "required_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "key_parser.h"
#include "substitution.h"

namespace sakubun {
namespace {

struct required_any_case {
  const char* key;
  std::vector<std::string> any;  ///< sorted by bytes; empty: none
  const char* matched;           ///< a text the key matches, holding one of `any`
};

TEST(RequiredLiteralTest, KeysWithoutOneRequiredTextRequireOneOfAFew) {
  const required_any_case cases[] = {
      {"(猫|犬)", {"犬", "猫"}, "犬"},
      {"(猫|犬)(好き|嫌い)", {"犬好き", "犬嫌い", "猫好き", "猫嫌い"}, "猫嫌い"},
      // A branch that holds another branch adds nothing.
      {"(ab|abc|xab)", {"ab"}, "xabc"},
      {"(猫|犬|)", {}, ""},
      {"(猫|犬)?", {}, ""},
      {"(猫|.)", {}, "x"},
      {"[０-９]+", {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"}, "２０"},
      {"[^0-9]", {}, "x"},
      {"[ァ-ヶ]", {}, "ア"},
      // Case variants as Unicode defines them: k also matches the Kelvin sign.
      {"(?i)ok", {"OK", "Ok", "oK", "ok", "O\u212A", "o\u212A"}, "o\u212A"},
      {"(?ai)ok", {"OK", "Ok", "oK", "ok"}, "oK"},
      // A word too long for all its spellings: the longest stretch that has few enough.
      {"(?ai)abcdef",
       {"ABCD", "ABCd", "ABcD", "ABcd", "AbCD", "AbCd", "AbcD", "Abcd", "aBCD", "aBCd", "aBcD",
        "aBcd", "abCD", "abCd", "abcD", "abcd"},
       "ABCDEF"},
      {"(?=(猫|犬))..", {"犬", "猫"}, "犬だ"},
      {"(?!猫)..", {}, "犬だ"},
      // A key with one required text needs no set.
      {"(猫|犬)の家", {}, "猫の家"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const literal_facts facts = literal_facts_of(parse_key(c.key));
    std::vector<std::string> any = facts.required_any;
    std::sort(any.begin(), any.end());
    std::vector<std::string> want = c.any;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(any, want);
    EXPECT_NE(substitute_all(c.key, "#", c.matched), c.matched) << "the row's text must match";
  }
}

struct required_run_case {
  const char* key;
  std::vector<std::pair<char32_t, char32_t>> members;  ///< empty: no run
  std::size_t length;
  const char* matched;  ///< a text the key matches
};

TEST(RequiredLiteralTest, KeysOfClassesAloneRequireARunOfMembers) {
  const required_run_case cases[] = {
      {"[ァ-ヶー]{3,}", {{U'ァ', U'ヶ'}, {U'ー', U'ー'}}, 3, "パッケージ"},
      {"[一-龥]{4,}", {{U'一', U'龥'}}, 4, "文字列設定"},
      {"[Ａ-Ｚａ-ｚ]+", {{U'Ａ', U'Ｚ'}, {U'ａ', U'ｚ'}}, 1, "ＡＢ"},
      {"[ァ-ヶ]{2,}?", {{U'ァ', U'ヶ'}}, 2, "アイ"},
      // Adjacent items join; an optional one only widens the set, so a run as long without
      // it is kept.
      {"[ぁ-ん]{2}[ァ-ヶ]{2}", {{U'ぁ', U'ん'}, {U'ァ', U'ヶ'}}, 4, "のはアイ"},
      {"x*[ァ-ヶ]{2}", {{U'ァ', U'ヶ'}}, 2, "アイ"},
      {"x*[ァ-ヶ]{2}[a-z]", {{U'a', U'z'}, {U'ァ', U'ヶ'}}, 3, "アイb"},
      {"([ァ-ヶ]{2}|[一-龥])", {{U'ァ', U'ヶ'}, {U'一', U'龥'}}, 1, "文"},
      {"(?i)[ａ-ｚ]{2}", {{U'Ａ', U'Ｚ'}, {U'ａ', U'ｚ'}}, 2, "Ａｂ"},
      // A look-ahead parts a run: the longer side counts.
      {"[一-龥]{2}(?!x)[ぁ-ん]{3}", {{U'ぁ', U'ん'}}, 3, "文字のはな"},
      {"[ァ-ヶ]*", {}, 0, "ア"},
      {"[^あ]{3}", {}, 0, "いいい"},
      {"\\d{3}", {}, 0, "123"},
      {".{3}", {}, 0, "abc"},
      {"(?=[ァ-ヶ]{5}).", {}, 0, "アイウエオ"},
      // A key with a required text needs no run.
      {"[ァ-ヶ]{3}の", {}, 0, "アイウの"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const literal_facts facts = literal_facts_of(parse_key(c.key));
    ASSERT_EQ(facts.run.has_value(), !c.members.empty());
    if (!facts.run) continue;
    EXPECT_EQ(facts.run->members.ranges(), c.members);
    EXPECT_EQ(facts.run->length, c.length);
    EXPECT_NE(substitute_all(c.key, "#", c.matched), c.matched) << "the row's text must match";
  }
}

}  // namespace
}  // namespace sakubun
