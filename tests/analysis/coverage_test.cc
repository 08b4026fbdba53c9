/*
 * Tests measure_coverage on tiny composition files held in strings, with a repeatable generator
 * for each composition. Two tables drive most of it: one compares the counts of every definition
 * line, the other the number of different texts the files can make. The remaining tests look at
 * keys defined again, at how evenly alternatives are drawn, and at the order of the phrase keys
 * that multiply most. Expected totals do not depend on which alternative a generator happens to
 * pick.
 */
#include "coverage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sakubun::analysis {
namespace {

// Wraps each text in a function that owns it and builds a new buffer on every call. Reading does
// not use the text up, so one set of files can be measured twice, as the test of repeated seeds
// does.
composition_files files_of(std::string words, std::string phrases, std::string frame) {
  auto bytes = [](std::string text) {
    return [text = std::move(text)] { return byte_buffer(text); };
  };
  return {bytes(std::move(words)), bytes(std::move(phrases)), bytes(std::move(frame))};
}

// Composition i draws from a generator of its own, seeded with i.
random_bits seeded(std::size_t i) {
  // The state must not be zero, because shifts and exclusive-ors would keep it zero for good.
  // Hence i + 1, so that composition 0 also gets a usable state; the odd multiplier cannot turn a
  // nonzero factor into zero modulo 2^64.
  return [state = std::uint64_t{0x9E3779B97F4A7C15} * (i + 1)]() mutable {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
}

// What one definition line should have done. compositions_matched counts a composition once
// however often the key matches in it, while matches counts each place.
struct expected_use {
  std::string file;
  std::size_t line;
  std::size_t compositions_matched;
  std::size_t matches;
  std::size_t drawn;  ///< all alternatives together
  std::size_t used;
};

struct coverage_case {
  std::string name, words, phrases, frame;
  std::vector<expected_use> uses;  ///< every definition line, in order
};

TEST(measure_coverage, counts_what_each_definition_line_did_in_ten_compositions) {
  // In the first case 〈句〉 stands twice in a frame line, so 10 compositions give 20 matches but
  // only 10 draws: both places share one draw. In the last case the dot in 【色.】 needs a character
  // before the closing bracket, which 【色】 lacks, so the word is drawn 10 times and never used.
  const std::vector<coverage_case> cases = {
      {"a phrase key twice in a line, a word key in its phrase",
       "【色】:赤,青\n",
       "〈句〉:【色】の花\n",
       "〈句〉と〈句〉\n何もない行\n",
       {{"文字列.txt", 1, 10, 10, 10, 10}, {"構文.txt", 1, 10, 20, 10, 10}}},
      {"a word key in no phrase is never drawn; a phrase key in no frame line is drawn, unused",
       "【色】:赤\n【無】:x,y\n",
       "〈句〉:【色】\n〈未〉:あ,い\n",
       "〈句〉\n",
       {{"文字列.txt", 1, 10, 10, 10, 10},
        {"文字列.txt", 2, 0, 0, 0, 0},
        {"構文.txt", 1, 10, 10, 10, 10},
        {"構文.txt", 2, 0, 0, 10, 0}}},
      {"a frame line that only another phrase's text makes match",
       "",
       "〈外〉:〈内〉と〈内〉\n〈内〉:中\n",
       "〈外〉\n",
       {{"構文.txt", 1, 10, 10, 10, 10}, {"構文.txt", 2, 10, 20, 10, 10}}},
      {"a key defined again: the earlier line is never drawn",
       "【色】:赤\n【色】:青,緑\n",
       "〈句〉:【色】\n",
       "〈句〉\n",
       {{"文字列.txt", 1, 0, 0, 0, 0},
        {"文字列.txt", 2, 10, 10, 10, 10},
        {"構文.txt", 1, 10, 10, 10, 10}}},
      {"a word key drawn in a phrase where it does not match: drawn, unused",
       "【色.】:赤\n",
       "〈句〉:【色】\n",
       "〈句〉\n",
       {{"文字列.txt", 1, 0, 0, 10, 0}, {"構文.txt", 1, 10, 10, 10, 10}}},
  };
  for (const coverage_case& c : cases) {
    SCOPED_TRACE(c.name);
    const coverage result = measure_coverage(files_of(c.words, c.phrases, c.frame), 10, seeded);
    EXPECT_EQ(result.compositions, 10u);
    // Stops the test on a wrong size, since the loop below indexes both lists together.
    ASSERT_EQ(result.definitions.size(), c.uses.size());
    // Definitions are expected with the lines of the words file first, then those of the phrases
    // file.
    for (std::size_t i = 0; i < c.uses.size(); ++i) {
      const definition_use& got = result.definitions[i];
      const expected_use& want = c.uses[i];
      SCOPED_TRACE(want.file + ":" + std::to_string(want.line));
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.line, want.line);
      EXPECT_EQ(got.compositions_matched, want.compositions_matched);
      EXPECT_EQ(got.matches, want.matches);
      // Summed because the split between alternatives depends on the generator, whereas the total
      // does not.
      std::size_t drawn = 0, used = 0;
      for (const alternative_use& use : got.alternatives) {
        drawn += use.drawn;
        used += use.used;
      }
      EXPECT_EQ(drawn, want.drawn);
      EXPECT_EQ(used, want.used);
    }
  }
}

TEST(measure_coverage, says_which_line_replaced_a_key_defined_again) {
  const coverage result = measure_coverage(
      files_of("【色】:赤\n【形】:丸\n【色】:青\n", "〈句〉:【色】\n", "〈句〉\n"), 3, seeded);
  EXPECT_EQ(result.definitions[0].replaced_by_line, 3u);
  EXPECT_EQ(result.definitions[1].replaced_by_line, std::nullopt);
  EXPECT_EQ(result.definitions[2].replaced_by_line, std::nullopt);
}

TEST(measure_coverage, draws_each_alternative_about_equally_and_repeats_with_the_same_seeds) {
  const composition_files files = files_of("【色】:赤,青,黄,白\n", "〈句〉:【色】\n", "〈句〉\n");
  const coverage first = measure_coverage(files, 400, seeded);
  const coverage again = measure_coverage(files, 400, seeded);
  for (std::size_t a = 0; a < 4; ++a) {
    const alternative_use& use = first.definitions[0].alternatives[a];
    // With 400 draws among 4 alternatives the standard deviation is about 8.7, so 60 lies more
    // than four deviations below the mean. The seeds are fixed, so the outcome does not vary
    // between runs.
    EXPECT_GT(use.drawn, 60u) << "alternative " << a;  // 100 expected; far below is a bias
    // Both keys match in every composition here, so nothing drawn may go unused.
    EXPECT_EQ(use.used, use.drawn);
    EXPECT_EQ(use.drawn, again.definitions[0].alternatives[a].drawn);
  }
}

// The expected number is kept as decimal digits because the largest one has 397 of them, too many
// for a built-in number.
struct variety_case {
  std::string name, words, phrases, frame;
  std::string texts;  // as text_count::text() writes it
};

TEST(measure_coverage, counts_the_different_texts_the_files_can_make) {
  std::string many_phrases, many_frame;
  // Six keys of 1000 alternatives each, the numbers 0 to 999, give 1000^6 = 10^18 texts. A double
  // holds every integer only up to 2^53, about 9 * 10^15.
  for (int p = 0; p < 6; ++p) {
    many_phrases += "〈句" + std::to_string(p) + "〉:";
    for (int a = 0; a < 1000; ++a) many_phrases += (a ? "," : "") + std::to_string(a);
    many_phrases += "\n";
    many_frame += "〈句" + std::to_string(p) + "〉";
  }
  // 120 phrase keys of 1000 alternatives, the word key in each of 2: 2000^120 = 2^120 * 10^360,
  // past what a double holds.
  std::string past_double_phrases, past_double_frame;
  for (int p = 0; p < 120; ++p) {
    past_double_phrases += "〈長" + std::to_string(p) + "〉:";
    for (int a = 0; a < 1000; ++a)
      past_double_phrases += (a ? ",【二】" : "【二】") + std::to_string(a);
    past_double_phrases += "\n";
    past_double_frame += "〈長" + std::to_string(p) + "〉";
  }
  // The digits of 2^120 followed by 360 zeros, since 1000^120 is 10^360.
  const std::string past_double_texts =
      "1329227995784915872903807060280344576" + std::string(360, '0');
  // In the second case the line holds 〈句〉 twice but the answer is 2, not 4, because both places
  // get the same text. In the fourth, 〈B〉 would make it 6 if it counted without being in the
  // frame.
  const std::vector<variety_case> cases = {
      {"nothing to draw", "", "", "ただの行\n", "1"},
      {"one phrase key, one word key in it", "【色】:赤,青\n", "〈句〉:【色】の花\n",
       "〈句〉と〈句〉\n", "2"},
      {"alternatives add, keys multiply: (2*3 + 1) * 3", "【色】:赤,青\n【形】:丸,角,星\n",
       "〈A〉:【色】の【形】,無地\n〈B〉:x,y,z\n", "〈A〉〈B〉\n", "21"},
      {"a phrase key in no frame line takes no part", "", "〈A〉:x,y\n〈B〉:x,y,z\n", "〈A〉\n",
       "2"},
      {"past 2^53, still exact", "", many_phrases, many_frame + "\n", "1" + std::string(18, '0')},
      {"past what a double holds, still exact", "【二】:甲,乙\n", past_double_phrases,
       past_double_frame + "\n", past_double_texts},
  };
  for (const variety_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Five compositions are enough even for the huge cases, as the number comes from what the
    // files allow and not from what was drawn.
    const coverage result = measure_coverage(files_of(c.words, c.phrases, c.frame), 5, seeded);
    EXPECT_EQ(result.variety.texts.text(), c.texts);
  }
}

// 〈A〉 has 2 ways and 〈B〉 has 4, so the larger one must come first although it is defined later.
TEST(measure_coverage, names_the_phrase_keys_that_multiply_most_first) {
  const coverage result = measure_coverage(
      files_of("", "〈A〉:x,y\n〈B〉:x,y,z,w\n〈C〉:x\n", "〈A〉〈B〉〈C〉\n"), 2, seeded);
  ASSERT_EQ(result.variety.largest.size(), 2u);  // 〈C〉 has one way only
  EXPECT_EQ(result.variety.largest[0].key, "〈B〉");
  EXPECT_EQ(result.variety.largest[0].phrase_line, 2u);
  EXPECT_EQ(result.variety.largest[0].texts, 4);
  EXPECT_EQ(result.variety.largest[1].key, "〈A〉");
}

}  // namespace
}  // namespace sakubun::analysis
