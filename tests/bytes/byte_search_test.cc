#include "byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {
namespace {

TEST(find_line_feed, forward_and_back_agree_with_a_search_a_byte_at_a_time) {
  for (std::size_t gap = 1; gap <= 40; gap += 3) {
    std::string text;
    for (std::size_t i = 0; text.size() < 100; ++i) text += i % gap == gap - 1 ? '\n' : 'a';
    text += "\xE3\x81\x82\n\n";  // bytes above 0x80 beside LFs
    for (std::size_t at = 0; at <= text.size() + 2; ++at) {
      SCOPED_TRACE("gap " + std::to_string(gap) + ", at " + std::to_string(at));
      EXPECT_EQ(find_line_feed(text, at), std::string_view(text).find('\n', at));
      EXPECT_EQ(find_byte(text, at, '\xE3'), std::string_view(text).find('\xE3', at));
      const std::size_t before = std::min(at, text.size());
      EXPECT_EQ(
          find_last_line_feed(text, at),
          before == 0 ? std::string_view::npos : std::string_view(text).rfind('\n', before - 1));
    }
  }
  EXPECT_EQ(find_last_line_feed("", 5), std::string_view::npos);
  EXPECT_EQ(find_last_line_feed(std::string(64, 'x'), 64), std::string_view::npos);
}

TEST(find_text, agrees_with_a_plain_search_wherever_the_needle_stands) {
  // Needles of kana and ASCII, of one byte to longer than a block, each placed at every
  // place of a text among near misses: its first byte alone, its last byte alone, and the
  // needle cut short, and the needle with its third byte changed, so that places that agree
  // in first and last bytes but not between are passed over.
  const std::string needles[] = {"の",  "です", "x",        "ab",
                                 "aXb", "date", "\xE3\x81", "アシスタントの騎兵隊"};
  for (const std::string& needle : needles) {
    const std::string third_byte_differs =
        needle.size() < 4 ? "" : needle.substr(0, 2) + char(needle[2] ^ 2) + needle.substr(3);
    const std::string miss = needle.front() + std::string("-") + needle.back() +
                             needle.substr(0, needle.size() - 1) + "\xE3\x81\xAE" + needle.front() +
                             needle.substr(needle.size() > 2 ? 2 : 0) + needle.back() +
                             third_byte_differs;
    for (std::size_t place = 0; place <= 40; ++place) {
      std::string text;
      while (text.size() < place) text += miss.substr(0, place - text.size());
      text += needle + miss + needle;
      for (std::size_t from = 0; from <= text.size() + 1; from += 1 + from / 8) {
        SCOPED_TRACE("needle «" + needle + "» at " + std::to_string(place) + " from " +
                     std::to_string(from));
        const std::size_t expected = std::string_view(text).find(needle, from);
        ASSERT_EQ(find_text(text, needle, from), expected);
        ASSERT_EQ(find_text_bytewise(text, needle, from), expected);
      }
    }
  }
}

TEST(text_places, are_every_place_find_text_gives_after_the_one_before) {
  // Needles that stand often, side by side, overlapping themselves ("aa" in "aaa"), or that
  // agree with the text only in their first, second and last bytes, in texts of every length
  // around the sixteen-place blocks, so that places at a block's end, across two blocks and
  // in the overlapping last block are all reached.
  const std::string needles[] = {"の",  "aa",       "です",   "x",
                                 "aXb", "\xE3\x81", "ます。", "アシスタント"};
  const std::string pieces[] = {"の",           "aa", "a",      "です",   "でし", "aXb",
                                "aYb",          "ま", "ます。", "ますか", "アシ", "アシスタント",
                                "アシスタンス", "x",  "-"};
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (const std::string& needle : needles) {
    for (int round = 0; round < 200; ++round) {
      std::string text;
      const std::size_t wanted = static_cast<std::size_t>(round) % 90;
      while (text.size() < wanted) text += pieces[pick(random)];
      SCOPED_TRACE("needle «" + needle + "» in «" + text + "»");
      std::vector<std::size_t> expected;
      for (std::size_t at = std::string_view(text).find(needle); at != std::string_view::npos;
           at = std::string_view(text).find(needle, at + needle.size())) {
        expected.push_back(at);
      }
      std::vector<std::size_t> got;
      text_places places(text, needle);
      for (std::size_t at = places.next(); at != std::string_view::npos; at = places.next()) {
        got.push_back(at);
        ASSERT_LE(got.size(), text.size());
      }
      ASSERT_EQ(got, expected);
      EXPECT_EQ(places.next(), std::string_view::npos) << "once more after the end";
    }
  }
}

}  // namespace
}  // namespace sakubun
