// The filter must report exactly the rules whose literal occurs in a text: one it misses
// would leave a key unapplied, so every case is checked against a plain search.
#include "literal_set_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace sakubun {
namespace {

std::string numbered(const char* format, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, number);
  return buffer;
}

// The rules from `first_rule` on whose literal is empty or occurs in `text`.
std::vector<std::uint32_t> plain_search(const std::vector<std::string>& literals,
                                        const std::string& text, std::uint32_t first_rule) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t rule = first_rule; rule < literals.size(); ++rule) {
    if (text.find(literals[rule]) != std::string::npos) found.push_back(rule);
  }
  return found;
}

// Texts made of pieces of the literals (whole, cut short at either end) and filler, so that
// most texts hold some literals and many near misses.
std::vector<std::string> texts_from(const std::vector<std::string>& literals, std::mt19937& random,
                                    int count) {
  const std::string fillers[] = {"", "の", "a", "\n", "、", "ab", "【", "】", "語", "7", "#"};
  std::vector<std::string> texts;
  for (int t = 0; t < count; ++t) {
    std::string text;
    const int pieces = static_cast<int>(random() % 12);
    for (int p = 0; p < pieces; ++p) {
      const std::string& literal = literals[random() % literals.size()];
      const std::size_t cut = literal.empty() ? 0 : random() % literal.size();
      switch (random() % 4) {
        case 0:
          text += literal;
          break;
        case 1:
          text += literal.substr(cut);
          break;
        case 2:
          text += literal.substr(0, cut);
          break;
        default:
          text += fillers[random() % std::size(fillers)];
      }
    }
    texts.push_back(text);
  }
  return texts;
}

// The number written with kanji digits, which have no byte that is rare in text.
std::string kanji_numbered(const char* prefix, int number) {
  static const char* const digits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  std::string written;
  do {
    written.insert(0, digits[number % 10]);
    number /= 10;
  } while (number > 0);
  return prefix + written;
}

void check_against_plain_search(const std::vector<std::string>& literals, int text_count,
                                bool searches_rare_bytes) {
  const literal_set_filter filter({literals.begin(), literals.end()});
  // Both ways of searching must be reached by the literals meant for each.
  ASSERT_EQ(filter.searches_rare_bytes(), searches_rare_bytes);
  std::mt19937 random(20261);
  std::vector<std::uint32_t> candidates;
  const std::vector<std::string> texts = texts_from(literals, random, text_count);
  // Where the first literal stands, in texts short and long: never later.
  std::string all_texts;
  for (const std::string& text : texts) all_texts += text;
  for (std::size_t from = 0; from < all_texts.size(); from += 1 + all_texts.size() / 50) {
    const std::string text = all_texts.substr(from, from % 3 == 0 ? std::string::npos : 300);
    std::size_t first = text.size();
    for (const std::string& literal : literals) first = std::min(first, text.find(literal));
    SCOPED_TRACE("first occurrence in «" + text + "»");
    ASSERT_LE(filter.first_occurrence(text), first);
    // Where the search for the first literal also tells the rules of its line, they are the
    // rules whose literal stands from there to the line's end, as find gives them.
    std::string_view stretch;
    const std::size_t told = filter.first_occurrence(text, candidates, stretch);
    ASSERT_EQ(told, filter.first_occurrence(text));
    if (!filter.tells_line_candidates() || told == text.size()) {
      ASSERT_TRUE(stretch.empty());
      continue;
    }
    const std::size_t line_feed = text.find('\n', told);
    ASSERT_EQ(stretch,
              std::string_view(text).substr(
                  told, line_feed == std::string::npos ? std::string::npos : line_feed + 1 - told));
    ASSERT_EQ(candidates, plain_search(literals, std::string(stretch), 0));
  }
  for (const std::string& text : texts) {
    for (std::uint32_t first_rule : {0u, static_cast<std::uint32_t>(random() % literals.size())}) {
      SCOPED_TRACE("text «" + text + "» from rule " + std::to_string(first_rule));
      filter.find(text, candidates, first_rule);
      ASSERT_EQ(candidates, plain_search(literals, text, first_rule));
    }
  }
}

TEST(literal_set_filter, reports_every_rule_of_a_shared_literal_from_the_first_rule_on) {
  const std::vector<std::string> literals = {"【語一】", "x", "【語二】", "x", "", "【語一】", "x"};
  struct find_case {
    std::string text;
    std::uint32_t first_rule;
    std::vector<std::uint32_t> rules;
  };
  const find_case cases[] = {
      {"x", 0, {1, 3, 4, 6}},
      {"x", 2, {3, 4, 6}},
      {"x", 5, {6}},
      {"【語一】x", 1, {1, 3, 4, 5, 6}},
      {"【語一】", 4, {4, 5}},
      {"", 0, {4}},
      {"【語二】【語一】", 0, {0, 2, 4, 5}},
  };
  const literal_set_filter filter({literals.begin(), literals.end()});
  std::vector<std::uint32_t> candidates;
  for (const find_case& c : cases) {
    SCOPED_TRACE("text «" + c.text + "» from rule " + std::to_string(c.first_rule));
    filter.find(c.text, candidates, c.first_rule);
    EXPECT_EQ(candidates, c.rules);
  }
}

TEST(literal_set_filter, reports_exactly_the_literals_that_occur) {
  // Literals of every length the filter tells apart (one byte to long), written alike,
  // some given to several rules, and one rule without a literal.
  std::vector<std::string> literals = {"", "a", "ab", "abc", "あ", "花の", "語1", "【語】"};
  for (int i = 0; i < 3000; ++i) literals.push_back(numbered("【語%04d】", i));
  for (int i = 0; i < 300; ++i) literals.push_back(numbered("語%d", i));
  for (int i = 0; i < 300; ++i) literals.push_back(numbered("〈名詞%d〉の", i));
  for (int i = 0; i < 50; ++i)
    literals.push_back(literals[static_cast<std::size_t>(i * 61 % 3000)]);
  literals.push_back("a");
  check_against_plain_search(literals, 400, false);
}

TEST(literal_set_filter, reports_exactly_the_literals_that_occur_among_many) {
  // So many long literals that each is filed under a single gram. They end in kanji digits of
  // many kinds: no few bytes can stand for them all.
  std::vector<std::string> literals;
  for (int i = 0; i < 70000; ++i) literals.push_back(kanji_numbered("【語", i * 7));
  check_against_plain_search(literals, 60, false);
}

TEST(literal_set_filter, finds_literals_by_their_rare_bytes) {
  // Keys that share their start and differ in a number, where a search by first bytes wakes
  // at every character of Japanese; and numbers or signs at either end of short literals.
  std::vector<std::string> prefix_keys;
  for (int i = 0; i < 400; ++i) prefix_keys.push_back(numbered("〈句%d〉", i));
  for (int i = 0; i < 50; ++i) prefix_keys.push_back(numbered("〈句%d〉の", i * 3));
  std::vector<std::string> short_ends;
  for (int i = 0; i < 100; ++i) {
    short_ends.push_back(numbered("%d", i));
    short_ends.push_back(numbered("語%d", i));
    short_ends.push_back(numbered("#%d#", i));
  }
  short_ends.push_back("#");
  std::vector<std::string> many;
  for (int i = 0; i < 70000; ++i) many.push_back(numbered("【語%06d】", i * 7));
  // Few enough to be searched for one by one, but by their rare bytes all at once.
  std::vector<std::string> few = {"〈句400〉", "第7章", "〈句400〉"};
  for (const auto* literals : {&prefix_keys, &short_ends, &many, &few}) {
    SCOPED_TRACE("literals from «" + literals->front() + "»");
    check_against_plain_search(*literals, literals == &many ? 60 : 400, true);
  }
}

TEST(literal_set_filter, finds_many_literals_of_one_or_two_bytes_by_their_first_bytes) {
  // Digits, a dot and short ASCII among Japanese words (a key's class of digits gives ten
  // literals of one byte): too many to search for one by one, and no reason to look up every
  // position of a text for them.
  std::vector<std::string> literals = {"ファイル", "指定", "文字列", "。", "です"};
  for (int d = 0; d < 10; ++d) literals.push_back(std::to_string(d));
  for (const char* tiny : {".", "ab", "a", "ab", "#", "-1"}) literals.push_back(tiny);
  for (int i = 0; i < 40; ++i) literals.push_back(kanji_numbered("第", i));
  {
    const literal_set_filter filter({literals.begin(), literals.end()});
    EXPECT_TRUE(filter.searches_tiny_literals_by_bytes());
  }
  check_against_plain_search(literals, 400, false);
  // Their first bytes too many kinds: looked up at every position, as before.
  for (const char* tiny : {"z", "M", "*", "~", "%"}) literals.push_back(tiny);
  const literal_set_filter filter({literals.begin(), literals.end()});
  EXPECT_FALSE(filter.searches_tiny_literals_by_bytes());
  check_against_plain_search(literals, 400, false);
}

TEST(literal_set_filter, looks_up_grams_only_where_they_can_start) {
  // Words of kana and kanji are filed under grams that start a character, so only the
  // positions of their lead bytes are looked up. A literal cut inside a character (a piece
  // of one) is looked for at its own first byte. ASCII words of many first letters need
  // every position looked up.
  const std::vector<std::string> japanese = {"ファイル", "指定", "文字列", "ですか", "パッケージの",
                                             "の設定",   "ー",   "。",     "する"};
  std::vector<std::string> cut = japanese;
  cut.push_back(std::string("ファイル").substr(1));
  cut.push_back(std::string("指定").substr(2, 3));
  std::vector<std::string> mixed = japanese;
  for (const char* word : {"time", "Zone", "quiet", "Mode", "~x", "(a)", "9z"})
    mixed.push_back(word);
  struct filter_case {
    const std::vector<std::string>* literals;
    bool gram_starts_only;
  };
  for (const filter_case& c :
       {filter_case{&japanese, true}, filter_case{&cut, true}, filter_case{&mixed, false}}) {
    SCOPED_TRACE("literals ending in «" + c.literals->back() + "»");
    const literal_set_filter filter({c.literals->begin(), c.literals->end()});
    EXPECT_EQ(filter.looks_up_gram_starts_only(), c.gram_starts_only);
    check_against_plain_search(*c.literals, 400, false);
  }
}

TEST(literal_set_filter, files_words_of_two_characters_or_more_under_two_of_them) {
  // A kanji alone (「体」) stands all over a text; two in a row (「体験」) rarely. Nouns of two
  // characters or more, of kanji, katakana and kana, some cut inside a character, some
  // sharing characters, and some with a gram only at an end: every one must still be found.
  const std::vector<std::string> nouns = {"体験",
                                          "実験",
                                          "経験値",
                                          "アシスタント",
                                          "の騎兵隊",
                                          "日本",
                                          "本日",
                                          "日本語",
                                          "ファイル",
                                          "設定の",
                                          std::string("指定の").substr(1),
                                          "語の本"};
  std::vector<std::string> with_one_character = nouns;
  with_one_character.push_back("本");
  // Hundreds of katakana words, ending in every katakana: each byte but the lead one stands
  // in most characters of such a text, so that none is worth a search of its own.
  auto katakana_letter = [](int k) {
    const int code = 0x30A1 + k % 86;  // ァ to ヶ
    return std::string{static_cast<char>(0xE0 | code >> 12),
                       static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                       static_cast<char>(0x80 | (code & 0x3F))};
  };
  std::vector<std::string> katakana;
  for (int i = 0; i < 300; ++i) {
    katakana.push_back(katakana_letter(i * 7) + (i % 3 == 0 ? "ー" : "") + katakana_letter(i));
  }
  struct filter_case {
    const std::vector<std::string>* literals;
    bool character_pairs;
  };
  for (const filter_case& c : {filter_case{&nouns, true}, filter_case{&with_one_character, false},
                               filter_case{&katakana, true}}) {
    SCOPED_TRACE("literals ending in «" + c.literals->back() + "»");
    const literal_set_filter filter({c.literals->begin(), c.literals->end()});
    EXPECT_EQ(filter.files_character_pairs(), c.character_pairs);
    EXPECT_EQ(filter.tells_line_candidates(), c.character_pairs);
    check_against_plain_search(*c.literals, 400, false);
  }
  // Filed under two characters, where the first literal stands is told exactly, so that the
  // lines before it are passed over as they are: also behind a near miss, and where a literal
  // filed further into it starts before the one found first.
  const literal_set_filter filter({nouns.begin(), nouns.end()});
  const struct {
    std::string text;
    std::size_t first;
  } texts[] = {
      {"ああ体験", 6},     {"実\n体実験の日", 7}, {"アシスタ アシスタント", 13},
      {"語の本日本語", 0}, {"経験の騎兵隊", 6},   {"ひらがなだけ", 18},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE("text «" + t.text + "»");
    EXPECT_EQ(filter.first_occurrence(t.text), t.first);
  }
}

TEST(literal_set_filter, tells_the_rules_of_the_first_literals_line_as_find_would) {
  // The search for the first literal goes a little past it, by as far as a literal's gram
  // may stand inside it, and notes what it finds there; the rest of the line is looked up
  // after. A second literal at every distance behind the first, in its line and in the next,
  // puts it on either side of where the one search ends and the other starts. A literal
  // whose first characters others share is filed far inside it, which makes that far long.
  const std::vector<std::string> nouns = {"体験",   "実験",     "経験値", "アシスタント",
                                          "日本語", "ファイル", "設定の", "アシスタントの設定"};
  const literal_set_filter filter({nouns.begin(), nouns.end()});
  ASSERT_TRUE(filter.tells_line_candidates());
  std::vector<std::uint32_t> candidates;
  for (const std::string& first : nouns) {
    for (const std::string& second : nouns) {
      for (std::size_t gap = 0; gap <= 24; ++gap) {
        for (const char* between : {"", "\n"}) {
          const std::string text =
              "前置き" + first + std::string(gap, 'a') + between + second + "の後\n次の行" + first;
          SCOPED_TRACE("text «" + text + "»");
          std::string_view stretch;
          const std::size_t told = filter.first_occurrence(text, candidates, stretch);
          ASSERT_EQ(told,
                    text.find(first) < text.find(second) ? text.find(first) : text.find(second));
          ASSERT_EQ(stretch, std::string_view(text).substr(told, text.find('\n', told) + 1 - told));
          ASSERT_EQ(candidates, plain_search(nouns, std::string(stretch), 0));
        }
      }
    }
  }
  // A last line without a line feed, whose first literal ends where the text ends.
  for (const std::string& last : nouns) {
    const std::string text = "前の行\n最後の行の" + last;
    SCOPED_TRACE("text «" + text + "»");
    std::string_view stretch;
    ASSERT_EQ(filter.first_occurrence(text, candidates, stretch), text.find(last));
    ASSERT_EQ(stretch, last);
    ASSERT_EQ(candidates, plain_search(nouns, last, 0));
  }
}

}  // namespace
}  // namespace sakubun
