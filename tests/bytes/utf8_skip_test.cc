#include "utf8_skip.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {
namespace {

// Where each character of valid UTF-8 `text` starts, the end included; empty where the text
// is not valid UTF-8 from its start to its end.
std::vector<bool> character_starts(std::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  std::size_t i = 0;
  while (i < text.size()) {
    starts[i] = true;
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    i += length;
  }
  starts[text.size()] = i == text.size();
  return starts;
}

std::string_view name_of(utf8_skip_way way) {
  switch (way) {
    case utf8_skip_way::portable:
      return "portable";
    case utf8_skip_way::sse2:
      return "sse2";
    case utf8_skip_way::avx2:
      return "avx2";
  }
  return "?";
}

// Texts of characters drawn from `alphabet` and then `tail`, each way of skipping run over
// them from every start among the first characters: it stops where a character starts and
// never in `tail` (a fault, say). Where `reaches_far`, it passes most of the bytes: a way may
// stop early, at the end of the last stretch that no character runs on past, but not often.
void check_ways(const std::vector<std::string>& alphabet, const std::string& tail,
                bool reaches_far) {
  std::mt19937 random(7);
  std::vector<std::size_t> passed(3, 0);
  std::size_t bytes = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const std::size_t length = 40 + random() % 400;
    while (text.size() < length) text += alphabet[random() % alphabet.size()];
    const std::size_t valid_end = text.size();
    text += tail;
    const std::vector<bool> starts = character_starts(text.substr(0, valid_end));
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (const utf8_skip_way way : utf8_skip_ways()) {
      for (std::size_t from = 0; from < 24 && from < valid_end; ++from) {
        if (!starts[from]) continue;
        SCOPED_TRACE(std::string(name_of(way)) + " from " + std::to_string(from) + " over " +
                     testing::PrintToString(text));
        const std::size_t stop = skip_common_utf8(data, from, text.size(), way);
        ASSERT_GE(stop, from);
        ASSERT_LE(stop, valid_end);
        EXPECT_TRUE(starts[stop]);
        passed[static_cast<std::size_t>(way)] += stop - from;
        if (way == utf8_skip_way::portable || way == utf8_skip_way::sse2) bytes += valid_end - from;
      }
    }
  }
  if (!reaches_far) return;
  for (const utf8_skip_way way : utf8_skip_ways()) {
    EXPECT_GT(2 * passed[static_cast<std::size_t>(way)], bytes) << name_of(way);
  }
}

TEST(skip_common_utf8, passes_over_most_of_kana_kanji_and_ascii_in_every_way) {
  check_ways({"a", " ", "\n", "あ", "の", "ー", "漢", "字", "。", "「", "ﾊ"}, "", true);
}

TEST(skip_common_utf8, stops_where_a_character_starts_among_characters_of_every_length) {
  // Two-byte and four-byte characters, and the leads whose second byte is narrower (E0, ED,
  // F0, F4): a way may stop at any of them, but only where a character starts.
  check_ways({"a", "あ", "é", "Ω", "𝄞", "😀", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF",
              "\xF0\x90\x80\x80"},
             "", false);
}

TEST(skip_common_utf8, never_passes_a_fault) {
  const std::string faults[] = {"\x80",
                                "\xC0\x80",
                                "\xC1\xBF",
                                "\xE0\x9F\xBF",
                                "\xED\xA0\x80",
                                "\xF0\x8F\xBF\xBF",
                                "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80",
                                "\xFF",
                                "\xE3\x81",
                                "\xE3\x81"
                                "a",
                                "\xC3z",
                                "\xF1\x80\x80z",
                                "\xE3\xE3\x81\x82"};
  for (const std::string& fault : faults) {
    SCOPED_TRACE(testing::PrintToString(fault));
    check_ways({"a", "あ", "漢", "é", "𝄞"}, fault + std::string(200, 'z'), false);
  }
}

TEST(skip_common_utf8, never_passes_a_sequence_cut_short_at_a_blocks_end) {
  // The sequence's last byte is due in the next block, which is all ASCII: a way that looks
  // only at a block's own bytes would pass it.
  const std::string text = std::string(62, 'a') + "\xE3\x81" + std::string(64, 'z');
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (const utf8_skip_way way : utf8_skip_ways()) {
    EXPECT_LE(skip_common_utf8(data, 0, text.size(), way), 62u) << name_of(way);
  }
}

}  // namespace
}  // namespace sakubun
