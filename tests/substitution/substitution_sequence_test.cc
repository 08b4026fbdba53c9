// A sequence of keys must give exactly what one substitute_all call per key, in order,
// gives: the same text and the same first fault.
#include "substitution_sequence.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace sakubun {
namespace {

// Rules with the lists of replacements they view, kept together so that the lists outlive
// the sequence.
struct rule_list {
  std::deque<std::vector<std::string_view>> replacements;
  std::vector<substitution_sequence::rule> rules;

  rule_list(
      std::initializer_list<std::pair<std::string_view, std::vector<std::string_view>>> rows) {
    for (const auto& [key, replacement_list] : rows) add(key, replacement_list);
  }
  void add(std::string_view key, std::vector<std::string_view> replacement_list) {
    replacements.push_back(std::move(replacement_list));
    rules.push_back({key, replacements.back()});
  }
};

std::string apply_one_by_one(const std::vector<std::pair<std::string, std::string>>& rules,
                             std::string text) {
  substitution_engine engine;
  for (const auto& [key, replacement] : rules) text = engine.substitute_all(key, replacement, text);
  return text;
}

// Applies `rules` as one sequence to each text, `passes` times over, and expects each time
// what one call per key gives.
void expect_as_one_by_one(const std::vector<std::pair<std::string, std::string>>& rules,
                          const std::vector<std::string>& texts, int passes) {
  substitution_engine engine;
  rule_list seq_rules{};
  for (const auto& [key, replacement] : rules) seq_rules.add(key, {replacement});
  substitution_sequence sequence(engine, seq_rules.rules);
  std::string trace;
  for (const auto& [key, replacement] : rules) trace += "«" + key + "»→«" + replacement + "» ";
  for (const std::string& text : texts) {
    const std::string expected = apply_one_by_one(rules, text);
    for (int pass = 0; pass < passes; ++pass) {
      std::string got = text;
      sequence.apply(got);
      ASSERT_EQ(got, expected) << trace << "on «" << text.substr(0, 200) << "» in pass " << pass;
    }
  }
}

TEST(SubstitutionSequenceTest, SameResultAsOneCallPerKey) {
  // Keys alike in shape (the filter must tell them apart), keys whose replacement brings in
  // a later key or an earlier one, keys without any required text, and look-around.
  const std::vector<std::pair<std::string, std::string>> pool = {
      {"〈名詞1〉", "花"},
      {"〈名詞2〉", "〈名詞3〉と鳥"},
      {"〈名詞3〉", "月"},
      {"〈名詞1〉", "〈名詞1〉"},
      {"(?<=の)花", "華"},
      {"[花鳥]が", "\\g<0>よく"},
      {"\\d+", "<\\g<0>>"},
      {"a", "b"},
      {"ab", "c"},
      {"", "|"},
      {"(?i)Ｘ", "x"},
      {"x*", "-"},
      {"月(?=と)", "日"},
      {"と", "\\n"},
      {"$", "。"},
      {"(よ)(く)", "\\2\\1"},
      {"〈名詞\\d〉", "？"},
      {"花の", ""},
      // Long keys, looked for only every few bytes, and keys that share their text.
      {"〈名詞句12〉", "〈名詞句13〉"},
      {"〈名詞句13〉", "長い句"},
      {"(〈名詞句12〉)", "[\\1]"},
      {"〈名詞句1\\d〉", "〈名詞1〉"},
      // Keys that require one of a few texts: the filter looks for each.
      {"(花|鳥)が", "犬が"},
      {"(〈名詞1〉|〈名詞3〉)", "〈名詞句13〉"},
      {"(?i)ab", "Ab"},
      {"(?i)ks", "s"},
      {"[1-3]", "#"},
      {"月(と|の)?", "星"},
      {"(ab|x)(c|\\d)", "_"},
      // Plain keys whose replacement makes a later key's text, inside it or across either
      // of its ends, or across two replacements side by side.
      {"の", "が"},
      {"ながら", "《ながら》"},
      {"がが", "重"},
      {"す", "るで"},
      {"でき", "可"},
      {"》と", "終"},
  };
  std::mt19937 random(12345);
  const std::vector<std::string> texts = {
      "〈名詞1〉の〈名詞2〉が飛ぶ\n",
      "花の花が咲く 12 ab aab\n",
      "",
      "〈名詞〉〈名詞3〉",
      "xx〈名詞1〉x\n",
      "〈名詞句12〉と〈名詞句13〉の〈名詞句12〉\n",
      "AB aB x2 \u212As kſ 3\n",
      // Keys far apart: after a match only the text around it is looked at again.
      "〈名詞1〉の、ありふれた文の中ほど、ありふれた文の中ほど、ありふれた文の中ほど、"
      "ありふれた文の中ほど、ab〈名詞2〉と〈名詞句12〉が月\n",
      "なのらのの、すき、ななのらと\n",
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<std::string, std::string>> rules;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::size_t count = 1 + round % 8;
    for (std::size_t i = 0; i < count; ++i) rules.push_back(pool[pick(random)]);
    // The first pass checks every rule, later passes take the fast way; after many, a
    // plain key that matched often is told which keys its replacement may bring.
    expect_as_one_by_one(rules, texts, 20);
    if (testing::Test::HasFailure()) return;
  }
}

TEST(SubstitutionSequenceTest, FindsLaterKeysAfterThousandsOfReplacements) {
  // A key that matches thousands of times, close together or far apart, and a later key
  // whose text only the last replacement makes: it must be found however many there were.
  const std::vector<std::pair<std::string, std::string>> rules = {{"(q)", "\\1z"}, {"Yqz", "!"}};
  auto repeated = [](std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
  };
  const std::vector<std::string> texts = {repeated("q-", 5000) + "Yq", repeated("q", 9000) + "Yq",
                                          repeated("q---", 5000) + "Yq",
                                          repeated("q" + std::string(30, '-'), 5000) + "Yq"};
  expect_as_one_by_one(rules, texts, 2);
}

TEST(SubstitutionSequenceTest, ManyLinesAtOnceAsEachLineAlone) {
  // Plain keys of one character and more, keys that stand at a line's end or start, keys
  // that one replacement brings in for a later one, and empty replacements that join what
  // stood on either side.
  const std::vector<std::pair<std::string, std::string>> pool = {
      {"の", "が"},   {"が", "は"}, {"は", ""},     {"ます", "です"}, {"す", "るで"},
      {"でき", "可"}, {"。", "、"}, {"、", "。\r"}, {"て", "ても"},   {"もも", "桃"},
      {"x", "xx"},    {"xx", "y"},  {"y", ""},      {"ない", "ある"}, {"\r", "改"},
  };
  const std::vector<std::string> lines = {
      "私の机がある。\n", "ですます\n", "\n",         "のはのはのは\n", "xyxxy。\n", "できてもも\n",
      "改行\r\n",         "すすすす\n", "ないない\n", "の\n",           "。、\n",
  };
  std::mt19937 random(777);
  std::uniform_int_distribution<std::size_t> pick_rule(0, pool.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_line(0, lines.size() - 1);
  for (int round = 0; round < 100; ++round) {
    rule_list rules{};
    std::string trace;
    for (std::size_t i = 0; i < 1 + static_cast<std::size_t>(round) % 12; ++i) {
      const auto& [key, replacement] = pool[pick_rule(random)];
      rules.add(key, {replacement});
      trace += "«" + key + "»→«" + replacement + "» ";
    }
    substitution_engine engine;
    substitution_sequence one_by_one(engine, rules.rules);
    substitution_sequence at_once(engine, rules.rules);
    ASSERT_TRUE(at_once.can_apply_to_lines()) << trace;
    // The first pass checks every rule as it goes, the later ones take the fast way.
    for (int pass = 0; pass < 3; ++pass) {
      std::string text, expected;
      for (int k = 0; k < 60; ++k) {
        std::string line = lines[pick_line(random)];
        text += line;
        one_by_one.apply(line);
        expected += line;
      }
      if (pass == 2) text.pop_back(), expected.pop_back();  // the last line without its LF
      at_once.apply_to_lines(text);
      ASSERT_EQ(text, expected) << trace << "in pass " << pass;
    }
  }
}

TEST(SubstitutionSequenceTest, AppliesToLinesOnlyWhereNoKeyReachesAcrossALineEnd) {
  const std::vector<std::pair<std::string, std::string>> plain = {{"a", "b"}, {"の", ""}};
  struct row {
    std::string why;
    std::pair<std::string, std::string> added;
    bool applies;
  } rows[] = {
      {"plain keys and replacements", {"c", "d"}, true},
      {"a key that is a pattern may match an LF", {"[^a]", "d"}, false},
      {"a replacement with a backslash may put one in", {"c", "\\n"}, false},
      {"a replacement with an LF puts one in", {"c", "d\ne"}, false},
      {"a key with an LF reaches across", {"c\nd", "e"}, false},
  };
  for (const row& r : rows) {
    rule_list rules{};
    for (const auto& [key, replacement] : plain) rules.add(key, {replacement});
    rules.add(r.added.first, {r.added.second});
    substitution_engine engine;
    EXPECT_EQ(substitution_sequence(engine, rules.rules).can_apply_to_lines(), r.applies) << r.why;
  }
  // Each key found costs a search of all the lines: many keys are applied line by line.
  rule_list many{};
  std::deque<std::string> keys;
  for (std::size_t i = 0; i <= substitution_sequence::lines_at_once_rules; ++i) {
    many.add(keys.emplace_back("key" + std::to_string(i)), {"x"});
  }
  substitution_engine engine;
  EXPECT_FALSE(substitution_sequence(engine, many.rules).can_apply_to_lines());
  many.rules.pop_back();
  EXPECT_TRUE(substitution_sequence(engine, many.rules).can_apply_to_lines());
}

TEST(SubstitutionSequenceTest, RulesNotedForOneTextServeOnlyThoseBytes) {
  // Keys of two characters or more, more than are searched for one by one: the search for
  // where a key may first match also notes the rules of that line. Texts of one length, so
  // that only their bytes tell them apart.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"体験", "実験"}, {"実験", "日本"},         {"日本語", "英語"},
      {"経験値", ""},   {"アシスタント", "助手"}, {"ファイル", "書類"}};
  rule_list rules{};
  for (const auto& [key, replacement] : keys) rules.add(key, {replacement});
  substitution_engine engine;
  substitution_sequence sequence(engine, rules.rules);
  std::string warm_up = "最初";
  sequence.apply(warm_up);  // the first apply checks every rule in order
  const std::string texts[] = {"体験と日本語\n", "経験値と実験\n", "日本語の体験\n"};
  for (const std::string& noted : texts) {
    for (const std::string& applied : texts) {
      ASSERT_EQ(sequence.first_possible_match(noted), 0u);
      std::string text = applied;
      sequence.apply(text);
      EXPECT_EQ(text, apply_one_by_one(keys, applied)) << "noted for «" << noted << "»";
    }
  }
}

TEST(SubstitutionSequenceTest, ChoosesReplacementsPerRule) {
  substitution_engine engine;
  const rule_list rules{{"a", {"1", "2"}}, {"b", {"3", "4"}}};
  substitution_sequence sequence(engine, rules.rules);
  std::string text = "ab";
  std::vector<std::size_t> choices = {1, 0};
  sequence.apply(choices, text);
  EXPECT_EQ(text, "23");
}

TEST(SubstitutionSequenceTest, FaultsComeInRuleOrderAndNameTheRule) {
  substitution_engine engine;
  // Rule 1's key is bad, rule 2's replacement is bad: rule 1 is reached first, even though
  // no key matches the text.
  const rule_list rules{{"a", {"x"}}, {"b**", {"y"}}, {"c", {"\\q"}}};
  substitution_sequence sequence(engine, rules.rules);
  std::string text = "zzz";
  try {
    sequence.apply(text);
    ADD_FAILURE() << "no fault";
  } catch (const substitution_sequence_error& e) {
    EXPECT_EQ(e.rule(), 1u);
    EXPECT_EQ(e.fault().kind, fault_kind::multiple_repeat);
  }
  // Nothing is checked before the sequence is applied.
  const rule_list bad_key{{"(", {"\\q"}}};
  EXPECT_NO_THROW(substitution_sequence(engine, bad_key.rules));
  const rule_list bad_replacement_rules{{"a", {"x", "\\q"}}};
  substitution_sequence bad_replacement(engine, bad_replacement_rules.rules);
  std::vector<std::size_t> choices = {1};
  try {
    bad_replacement.apply(choices, text);
    ADD_FAILURE() << "no fault";
  } catch (const substitution_sequence_error& e) {
    EXPECT_EQ(e.rule(), 0u);
    EXPECT_EQ(e.fault().subject, fault_subject::replacement);
  }
}

TEST(SubstitutionSequenceTest, RemembersWhichKeysMatched) {
  substitution_engine engine;
  const rule_list rules{{"a", {"b"}}, {"b", {"c"}}, {"z", {"y"}}, {"[a-c]", {"d"}}};
  substitution_sequence sequence(engine, rules.rules);
  std::string text = "x";
  sequence.apply(text);
  EXPECT_FALSE(sequence.has_matched(0));
  // "b" matches only what "a" put in; "[a-c]" only what "b" put in.
  text = "a";
  sequence.apply(text);
  EXPECT_EQ(text, "d");
  const bool expected[] = {true, true, false, true};
  for (std::size_t rule = 0; rule < std::size(expected); ++rule) {
    EXPECT_EQ(sequence.has_matched(rule), expected[rule]) << "rule " << rule;
  }
}

}  // namespace
}  // namespace sakubun
