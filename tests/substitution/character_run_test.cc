// A run said to be absent makes a key pass a text over unsearched: each answer is held to a
// count over the decoded text, on both paths (first bytes found sixteen at a time, and one at
// a time when they are too many kinds).
#include "character_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "code_points.h"

namespace sakubun {
namespace {

character_ranges ranges_of(std::initializer_list<std::pair<char32_t, char32_t>> list) {
  character_ranges members;
  for (const auto& [low, high] : list) members.add(low, high);
  return members;
}

// Whether `text` holds `length` members in a row, character by character.
bool holds_run(const character_ranges& members, std::size_t length, const std::string& text) {
  std::size_t count = 0;
  for (const char32_t c : decode_utf8(text)) {
    count = members.contains(c) ? count + 1 : 0;
    if (count >= length) return true;
  }
  return length == 0;
}

const character_ranges katakana = ranges_of({{U'ァ', U'ヶ'}, {U'ー', U'ー'}});
const character_ranges kanji = ranges_of({{U'一', U'龥'}});
const character_ranges hiragana = ranges_of({{U'ぁ', U'ん'}});
// First bytes of many kinds: looked for one byte at a time.
const character_ranges scattered = ranges_of({{U'a', U'c'},
                                              {U'x', U'z'},
                                              {U'5', U'5'},
                                              {U'#', U'#'},
                                              {U'ж', U'ж'},
                                              {U'😀', U'😀'},
                                              {U'ア', U'ア'}});

TEST(character_run, tells_whether_a_text_holds_a_run) {
  const std::string filler = "これは試験の文です。ASCII too, ";  // more than 16 bytes
  struct run_case {
    const character_ranges* members;
    std::size_t length;
    std::string text;
    bool holds;
  };
  const run_case cases[] = {
      {&katakana, 3, "パッケージ", true},
      {&katakana, 3, "パッ", false},
      {&katakana, 3, "", false},
      // A run cut by another script, then a whole one at the very end of a long text.
      {&katakana, 3, filler + "パッの" + filler + "ケージ", true},
      {&katakana, 3, filler + "パッの" + filler + "ケー", false},
      // A run one short, then a longer run that starts right after its last member.
      {&katakana, 4, "アイウ" + filler + "アイウエ", true},
      {&kanji, 4, filler + "文字列設定", true},
      {&kanji, 4, filler + "文字列の設定", false},
      {&scattered, 3, filler + "a5ж", true},
      {&scattered, 3, filler + "😀アz", true},
      {&scattered, 3, filler + "ab d", false},
      {&scattered, 2, filler + "#" + filler + "c", false},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE("«" + c.text + "», " + std::to_string(c.length) + " in a row");
    ASSERT_EQ(holds_run(*c.members, c.length, c.text), c.holds) << "the row itself is wrong";
    EXPECT_EQ(character_run(*c.members, c.length).occurs_in(c.text), c.holds);
  }
}

TEST(character_run, agrees_with_a_count_over_the_characters) {
  // Texts of members and non-members of every width, runs of every length around the one
  // asked for, at every offset from a sixteen-byte block.
  // Long runs of kana and kanji are looked at a byte every so often: runs that just fit, or
  // fall one short, anywhere between two looks.
  const char* const pieces[] = {"ア", "ー", "の", "文", "a",      "z",      " ",       "ж",
                                "😀",  "5",  "。", "ヶ", "アイウ", "の文字", "ひらがな"};
  std::mt19937 random(7);
  for (const character_ranges* members : {&katakana, &kanji, &hiragana, &scattered}) {
    for (std::size_t length = 1; length <= 7; ++length) {
      const character_run run(*members, length);
      for (int t = 0; t < 300; ++t) {
        std::string text;
        for (int k = static_cast<int>(random() % 60); k > 0; --k)
          text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE("«" + text + "», " + std::to_string(length) + " in a row");
        ASSERT_EQ(run.occurs_in(text), holds_run(*members, length, text));
      }
    }
  }
}

}  // namespace
}  // namespace sakubun
