#include "expansion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sakubun {
namespace {

constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();

// Hands out the given values one per call and fails the test if more are asked for.
struct scripted_bits {
  std::vector<std::uint64_t> values;
  std::size_t used = 0;
  [[nodiscard]] random_bits source() {
    return [this]() -> std::uint64_t {
      if (used >= values.size()) {
        ADD_FAILURE() << "more draws than scripted";
        return 0;
      }
      return values[used++];
    };
  }
};

struct table_row {
  std::string_view key;
  std::vector<std::string_view> alternatives;
  std::size_t line_index;
};

// A table whose entries view the rows' texts (string literals, which outlive it).
definition_table table(const std::vector<table_row>& rows) {
  auto source = std::make_unique<definition_text>();
  std::size_t count = 0;
  for (const table_row& row : rows) count += row.alternatives.size();
  source->alternatives.reserve(count);
  definition_table out{"f", {}, {}, {}};
  for (const table_row& row : rows) {
    const std::size_t first = source->alternatives.size();
    source->alternatives.insert(source->alternatives.end(), row.alternatives.begin(),
                                row.alternatives.end());
    out.entries.push_back({row.key,
                           std::span<const std::string_view>(source->alternatives).subspan(first),
                           row.line_index});
  }
  out.source = std::move(source);
  return out;
}

TEST(choose_uniform, redraws_where_a_remainder_would_favour_low_indices) {
  struct draw_case {
    std::string name;
    std::size_t count;
    std::vector<std::uint64_t> values;
    std::size_t index;
    std::size_t used;
  };
  // 2^64 leaves remainder 1 by 3, so the very top value is the one extra that would make
  // index 0 likelier; for a power of two every value is fair.
  const draw_case cases[] = {
      {"plain value", 3, {5}, 2, 1},
      {"top value redrawn", 3, {top, top - 1}, (top - 1) % 3, 2},
      {"highest fair value kept", 3, {top - 1}, (top - 1) % 3, 1},
      {"power of two keeps the top", 4, {top}, 3, 1},
      {"single alternative still draws", 1, {7}, 0, 1},
  };
  for (const draw_case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_bits bits{c.values};
    EXPECT_EQ(choose_uniform(c.count, bits.source()), c.index);
    EXPECT_EQ(bits.used, c.used);
  }
}

TEST(choose_uniform, twice_listed_word_comes_twice_as_often) {
  // A fixed seed makes the counts the same on every run; the bounds are ten standard
  // deviations wide, so only a biased choice falls outside them.
  std::mt19937_64 generator(20240615);
  const random_bits random = std::ref(generator);
  const definition_table words = table({{"W", {"犬", "犬", "猫"}, 0}});
  const definition_table phrases = table({{"P", {"W"}, 0}});
  substitution_engine engine;
  int dogs = 0;
  int cats = 0;
  constexpr int runs = 30000;
  for (int i = 0; i < runs; ++i) {
    const std::string text(expand_phrases(phrases, words, engine, random).entries[0].expansion);
    if (text == "犬") ++dogs;
    if (text == "猫") ++cats;
  }
  EXPECT_EQ(dogs + cats, runs);
  EXPECT_NEAR(cats, runs / 3, 820);
  EXPECT_NEAR(dogs, 2 * runs / 3, 820);
}

TEST(expand_phrases, draws_a_phrase_then_one_word_per_word_key_in_table_order) {
  const definition_table phrases = table({
      {"P1", {"A-B", "A-B-A"}, 0},
      {"P2", {"A"}, 1},
  });
  const definition_table words = table({
      {"A", {"a0", "a1", "a2"}, 0},
      {"B", {"b0", "b1"}, 1},
      {"C", {"c0", "c1"}, 2},  // in no phrase, drawn all the same
  });
  // P1: phrase 1, A -> a2, B -> b0, C; P2: phrase 0, A -> a1, B, C.
  scripted_bits bits{{1, 2, 0, 1, 0, 1, 1, 0}};
  substitution_engine engine;
  const expansion_table expansions = expand_phrases(phrases, words, engine, bits.source());
  EXPECT_EQ(bits.used, 8u);
  ASSERT_EQ(expansions.entries.size(), 2u);
  EXPECT_EQ(expansions.entries[0].phrase, &phrases.entries[0]);
  EXPECT_EQ(expansions.entries[0].phrase_choice, 1u);
  EXPECT_EQ(expansions.entries[0].expansion, "a2-b0-a2");
  EXPECT_TRUE(expansions.entries[0].filled);
  EXPECT_EQ(expansions.entries[1].expansion, "a1");
}

TEST(expand_phrases, a_word_key_in_no_phrase_is_drawn_for_as_any_other) {
  // Its word is never needed, but its draws are made, a rejected one redrawn, so that the
  // next key's draw is the same as if it had been used.
  const definition_table words = table({{"Z", {"z0", "z1", "z2"}, 0}, {"A", {"a0", "a1"}, 1}});
  const definition_table phrases = table({{"P", {"A"}, 0}});
  scripted_bits bits{{0, top, 4, 1}};
  substitution_engine engine;
  EXPECT_EQ(expand_phrases(phrases, words, engine, bits.source()).entries[0].expansion, "a1");
  EXPECT_EQ(bits.used, 4u);
}

TEST(expand_phrases, a_word_is_open_to_later_word_keys_only) {
  const definition_table words = table({{"A", {"xB"}, 0}, {"B", {"yA"}, 1}});
  const definition_table phrases = table({{"P", {"A"}, 0}, {"Q", {"plain"}, 1}});
  scripted_bits bits{std::vector<std::uint64_t>(6, 0)};
  substitution_engine engine;
  const expansion_table expansions = expand_phrases(phrases, words, engine, bits.source());
  EXPECT_EQ(expansions.entries[0].expansion, "xyA");
  EXPECT_EQ(expansions.entries[1].expansion, "plain");
  EXPECT_FALSE(expansions.entries[1].filled);
}

TEST(rewrite_line, every_occurrence_gets_the_same_expansion_and_keys_apply_in_order) {
  const definition_table phrases = table({{"P", {"Q!"}, 0}, {"Q", {"q"}, 1}, {"R", {"P"}, 2}});
  scripted_bits bits{{0, 0, 0}};
  substitution_engine engine;
  const expansion_table expansions = expand_phrases(phrases, table({}), engine, bits.source());
  // P brings in Q, which is replaced after it; R brings in P, which was applied before it.
  EXPECT_EQ(rewrite_line("P P R W\n", expansions, engine), "q! q! P W\n");
  EXPECT_EQ(rewrite_line("", expansions, engine), "");
}

TEST(first_possible_rewrite, passes_over_no_line_that_may_hold_a_key) {
  struct case_row {
    std::string name;
    std::vector<table_row> phrases;
    std::string lines;
    std::size_t first;
  };
  const case_row rows[] = {
      // Up to a key's rare byte, less the furthest such a byte stands in its key: "1" of
      // 〈句12〉 stands at 9, and 7 bytes into that key.
      {"the first of two keys",
       {{"〈句1〉", {"x"}, 0}, {"〈句12〉", {"y"}, 1}},
       "a\nb〈句12〉\nc〈句1〉\n",
       2},
      {"a digit that may start a key",
       {{"〈句1〉", {"x"}, 0}, {"〈句12〉", {"y"}, 1}},
       "a\n〈句2〉\n",
       1},
      {"no rare byte of a key", {{"〈句1〉", {"x"}, 0}, {"〈句12〉", {"y"}, 1}}, "a\n〈句〉\n", 12},
      {"a key that may match anywhere",
       {{"〈句1〉", {"x"}, 0}, {"[a-z]+", {"y"}, 1}},
       "\nb〈句1〉\n",
       0},
  };
  for (const case_row& row : rows) {
    SCOPED_TRACE(row.name);
    substitution_engine engine;
    const definition_table phrases = table(row.phrases);
    scripted_bits bits{std::vector<std::uint64_t>(row.phrases.size())};
    const expansion_table expansions = expand_phrases(phrases, table({}), engine, bits.source());
    // The first line rewritten checks every key in order: nothing may be passed over before.
    EXPECT_EQ(first_possible_rewrite(row.lines, expansions, engine), 0u);
    (void)rewrite_line("", expansions, engine);
    EXPECT_EQ(first_possible_rewrite(row.lines, expansions, engine), row.first);
  }
}

// The rows below need the key compiler: escapes, groups and invalid keys.

TEST(rewrite_line, a_word_is_read_as_a_replacement_twice) {
  // In the word file "\\n" is first read as "\n" and then, in the frame, as a line feed.
  const definition_table words = table({{"(色)", {"\\\\n", "[\\1]"}, 0}});
  const definition_table phrases = table({{"〈(文)〉", {"色", "色\\1"}, 0}});
  substitution_engine engine;
  struct case_row {
    std::vector<std::uint64_t> draws;
    std::string frame, rewritten;
  };
  const case_row rows[] = {
      {{0, 0}, "a〈文〉b", "a\nb"},
      {{0, 1}, "a〈文〉b", "a[色]b"},
      {{1, 1}, "〈文〉", "[色]文"},
  };
  for (const case_row& row : rows) {
    SCOPED_TRACE(row.rewritten);
    scripted_bits bits{row.draws};
    const expansion_table expansions = expand_phrases(phrases, words, engine, bits.source());
    EXPECT_EQ(rewrite_line(row.frame, expansions, engine), row.rewritten);
  }
}

TEST(expand_phrases, faults_name_the_word_key_and_the_drawn_word) {
  const definition_table words = table({{"W", {"ok", "\\q"}, 0}, {"a**", {"x"}, 1}});
  const definition_table phrases = table({{"P", {"W"}, 0}});
  substitution_engine engine;
  struct fault_row {
    std::string name;
    std::vector<std::uint64_t> draws;
    std::size_t word_entry;
    std::size_t word_choice;
    fault_subject subject;
    std::size_t position;
  };
  const fault_row rows[] = {
      {"the faulty word when it is drawn", {0, 1}, 0, 1, fault_subject::replacement, 0},
      {"then the faulty key, though it is in no phrase", {0, 0, 0}, 1, 0, fault_subject::key, 2},
  };
  for (const fault_row& row : rows) {
    SCOPED_TRACE(row.name);
    scripted_bits bits{row.draws};
    try {
      (void)expand_phrases(phrases, words, engine, bits.source());
      ADD_FAILURE() << "no fault";
    } catch (const expansion_error& error) {
      EXPECT_EQ(error.word(), &words.entries[row.word_entry]);
      EXPECT_EQ(error.word_choice(), row.word_choice);
      EXPECT_EQ(error.fault().subject, row.subject);
      EXPECT_EQ(error.fault().position, row.position);
      EXPECT_EQ(error.phrase().phrase, &phrases.entries[0]);
    }
  }
  // Without phrases no word key and no word is ever looked at.
  scripted_bits none{{}};
  EXPECT_TRUE(expand_phrases(table({}), words, engine, none.source()).entries.empty());
}

TEST(rewrite_line, fault_in_a_filled_expansion_names_its_phrase_key) {
  // The word "\\" leaves one backslash, which the phrase's "q" then turns into "\q".
  const definition_table words = table({{"W", {"\\\\"}, 0}});
  const definition_table phrases = table({{"P", {"Wq"}, 3}});
  scripted_bits bits{{0, 0}};
  substitution_engine engine;
  const expansion_table expansions = expand_phrases(phrases, words, engine, bits.source());
  try {
    (void)rewrite_line("P", expansions, engine);
    ADD_FAILURE() << "no fault";
  } catch (const expansion_error& error) {
    EXPECT_EQ(error.word(), nullptr);
    EXPECT_EQ(error.phrase().phrase, &phrases.entries[0]);
    EXPECT_TRUE(error.phrase().filled);
    EXPECT_EQ(error.phrase().expansion, "\\q");
    EXPECT_EQ(error.fault().subject, fault_subject::replacement);
    EXPECT_EQ(error.fault().kind, fault_kind::bad_escape);
  }
}

TEST(expand_phrases, words_may_add_only_so_much_to_the_phrases_together) {
  // Each phrase grows by four bytes; the phrases are all kept, so they share one limit.
  const definition_table words = table({{"W", {"wwwww"}, 0}});
  search_limits limits;
  limits.max_growth = 8;
  substitution_engine engine(limits);
  scripted_bits two{std::vector<std::uint64_t>(4, 0)};
  EXPECT_EQ(expand_phrases(table({{"P", {"W"}, 0}, {"Q", {"W"}, 1}}), words, engine, two.source())
                .entries[1]
                .expansion,
            "wwwww");
  const definition_table three = table({{"P", {"W"}, 0}, {"Q", {"W"}, 1}, {"R", {"W"}, 2}});
  scripted_bits bits{std::vector<std::uint64_t>(6, 0)};
  try {
    (void)expand_phrases(three, words, engine, bits.source());
    ADD_FAILURE() << "no fault";
  } catch (const expansion_error& error) {
    EXPECT_EQ(error.phrase().phrase, &three.entries[2]);
    EXPECT_EQ(error.word(), &words.entries[0]);
    EXPECT_EQ(error.fault().kind, fault_kind::text_too_large);
    EXPECT_EQ(error.fault().detail,
              "the phrase being filled would reach 5 bytes; words may add at most 8 bytes to the "
              "phrases of a run");
  }
}

// The phrase key P, whose phrase adds four bytes to a line for each P, in an engine that lets
// a line grow by eight.
struct growing_phrase {
  const definition_table phrases = table({{"P", {"ppppp"}, 0}});
  substitution_engine engine{search_limits{.max_growth = 8}};
  scripted_bits bits{{0}};
  const expansion_table expansions = expand_phrases(phrases, table({}), engine, bits.source());
};

TEST(rewrite_line, phrases_may_add_only_so_much_to_each_line) {
  growing_phrase fixture;
  auto& [phrases, engine, bits, expansions] = fixture;
  try {
    (void)rewrite_line("PPP\n", expansions, engine);
    ADD_FAILURE() << "no fault";
  } catch (const expansion_error& error) {
    EXPECT_EQ(error.phrase().phrase, &phrases.entries[0]);
    EXPECT_EQ(error.fault().kind, fault_kind::text_too_large);
    EXPECT_EQ(error.fault().detail,
              "the line being rewritten would reach 15 bytes; phrases may add at most 8 bytes to "
              "one line");
  }
  // Each line has the whole limit to itself.
  EXPECT_EQ(rewrite_line("PP\n", expansions, engine), "pppppppppp\n");
  EXPECT_EQ(rewrite_line("PP\n", expansions, engine), "pppppppppp\n");
}

TEST(rewrite_lines_in_place,
     gives_lines_back_to_be_rewritten_one_by_one_where_one_may_outgrow_its_limit) {
  growing_phrase fixture;
  auto& [phrases, engine, bits, expansions] = fixture;
  ASSERT_TRUE(can_rewrite_lines_in_place(expansions, engine));
  std::string text = "P\nQ\n";
  EXPECT_TRUE(rewrite_lines_in_place(text, expansions, engine));
  EXPECT_EQ(text, "ppppp\nQ\n");
  // Within the limit each, but together past it: which line it was is not known at once.
  for (std::string lines : {"P\nP\n", "PPP\n", "123456789\n"}) {
    SCOPED_TRACE(lines);
    EXPECT_FALSE(rewrite_lines_in_place(lines, expansions, engine));
  }
}

}  // namespace
}  // namespace sakubun
