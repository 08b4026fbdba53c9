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
      {"(?ai)abcdef", {"ABCD", "ABCd", "ABcD", "ABcd", "AbCD", "AbCd", "AbcD", "Abcd",
                       "aBCD", "aBCd", "aBcD", "aBcd", "abCD", "abCd", "abcD", "abcd"},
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

}  // namespace
}  // namespace sakubun
