// The substitution rule end to end: key dialect, replacement syntax and the scan, as tables
// of (key, replacement, text -> result) and (key or replacement -> fault kind and position).
#include "substitution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "compiled_key.h"

namespace sakubun {
namespace {

struct substitution_case {
  std::string key;
  std::string replacement;
  std::string text;
  std::string expected;
};

void check_cases(const std::vector<substitution_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("key «" + c.key + "» replacement «" + c.replacement + "» text «" + c.text + "»");
    try {
      EXPECT_EQ(substitute_all(c.key, c.replacement, c.text), c.expected);
    } catch (const substitution_error& e) {
      ADD_FAILURE() << "unexpected fault: " << e.what() << " at " << e.fault().position;
    }
  }
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(SubstitutionTest, ScanAndEmptyMatches) {
  check_cases({
      {"x*", "-", "abxd", "-a-b--d-"},
      {"", "X", "abc", "XaXbXcX"},
      {"", "X", "", "X"},
      {"aa", "b", "aaaaa", "bba"},
      {"a", "aa", "a", "aa"},  // what goes in is not searched again
      {"a|ab", "X", "abab", "XbXb"},
      {"a*", "X", "aaa b", "XX XbX"},
      {"(?=a)*", "X", "b", "XbX"},
      {"()*", "X", "b", "XbX"},
      {"z", "X", "abc", "abc"},
      // Keys that are plain text are searched without the matcher: same rule.
      {"ああ", "X", "あああああ", "XXあ"},
      {"あい", "[\\g<0>]", "ああいあい", "あ[あい][あい]"},
      {"\\?", "!", "a?b??", "a!b!!"},
      // A key with a required text is skipped where that text is absent.
      {"(?<=の)花", "華", "花の花 花", "花の華 花"},
      {"[春夏]の(?=花)", "X", "春の花 夏の月", "X花 夏の月"},
      // Advancing after an empty match steps over a whole character, never into one.
      {"x*", "-", "あい", "-あ-い-"},
      {"\\b", "|", "日本 語", "|日本| |語|"},
  });
}

TEST(SubstitutionTest, OrdinaryCharactersAndEscapes) {
  check_cases({
      {"(名詞)", "X", "(名詞)", "(X)"},
      {"\\(名詞\\)", "X", "(名詞)", "X"},
      {"]}", "X", "a]}", "aX"},
      {"x{1,2,3}", "X", "x{1,2,3}", "X"},
      {"x{ 1}", "X", "x{ 1}", "X"},
      {"x{", "X", "x{", "X"},
      {"x{}", "X", "x{}", "X"},
      {"\\。", "X", "。", "X"},
      {"\\_\\ ", "X", "_ ", "X"},
      {"\\t\\n\\r\\f\\v\\a", "X", "\t\n\r\f\v\a", "X"},
      {"\\x41\\u3042\\U0001F600", "X", "Aあ😀", "X"},
      {"\\N{less-than sign}\\N{LINE FEED}", "X", "<\n", "X"},
      {"\\N{HIRAGANA LETTER A}", "X", "あ", "X"},
      {"\\N{lf}\\N{NBSP}\\N{LATIN CAPITAL LETTER GHA}", "X", "\n\u00a0\u01a2", "X"},
      {"\\101\\0\\07", "X", std::string("A\0\a", 3), "X"},
      {"\\0777", "X", "?7", "X"},
      {"\\08", "X",
       std::string("\0"
                   "8",
                   2),
       "X"},
      {"\\ud800", "X", "a", "a"},  // a surrogate can never occur in valid text
  });
}

TEST(SubstitutionTest, SetsAndClasses) {
  check_cases({
      {"[a-c]", "X", "abcd", "XXXd"},
      {"[^a-c]", "X", "abcd", "abcX"},
      {"[\\b]", "X", "a\bb", "aXb"},
      {"[]a]", "X", "]ab", "XXb"},
      {"[^]]", "X", "]a", "]X"},
      {"[a-]", "X", "a-b", "XXb"},
      {"[-a]", "X", "a-b", "XXb"},
      {"[\\1]", "X",
       "\x01"
       "1",
       "X1"},
      {"[[=a=]]", "X", "=]a]x]", "XXx]"},
      {"(?x)[ a]", "X", " a b", "XXXb"},
      {"[\\W\\d]", "X", "a1!é_", "aXXé_"},
      {"[\\S]", "X", "a b", "X X"},
      {"[\\s\\d]", "X", "a 1\u3000", "aXXX"},
      {"[\\x41-\\x43\\N{DIGIT ONE}]", "X", "AC1D", "XXXD"},
      {".", "X", "a\nb", "X\nX"},
      {"(?s).", "X", "a\nb", "XXX"},
      {"\\d", "D", "1２３٣a", "DDDDa"},
      {"\\D", "X", "1a", "1X"},
      {"\\s", "_", "a\u3000b c", "a_b_c"},
      {"\\s", "_", "\x1c\x1f\u0085\u00a0\u2028\u2029\u3000\t", "________"},
      {"\\s", "_", "\u180e\u200b", "\u180e\u200b"},
      {"\\S", "X", " a", " X"},
      {"\\w", "X", "aあ漢_1\u0301-", "XXXXX\u0301-"},  // combining marks are not word characters
      {"\\W", "X", "a-\u0301", "aXX"},
      {"(?a)\\d", "X", "1２", "X２"},
      {"(?a)\\w", "X", "aé_", "XéX"},
      {"(?a)\\s", "X", " \u3000", "X\u3000"},
      {"(?a)[\\W]", "X", "aé", "aX"},
      {"(?a:\\w)\\w", "X", "aé", "X"},
  });
}

TEST(SubstitutionTest, AnchorsAndGlobalFlags) {
  check_cases({
      {"$", "E", "line\n", "lineE\nE"},
      {"$", "E", "line", "lineE"},
      {"$", "X", "a\n\n", "a\nX\nX"},
      {"^", "X", "a\nb", "Xa\nb"},
      {"(?m)^", "X", "a\nb\n", "Xa\nXb\nX"},
      {"(?m)$", "X", "a\nb\n", "aX\nbX\nX"},
      {"\\A", "X", "ab", "Xab"},
      {"\\Z", "X", "a\n", "a\nX"},
      {"a\\Z", "X", "a\na", "a\nX"},
      {"\\b", "|", "ab cd", "|ab| |cd|"},
      {"\\B", "-", "abc", "a-b-c"},
      {"\\B", "-", "", "-"},
      {"(?a)\\b", "|", "é", "é"},
      {"(?i)(?m)^a", "X", "b\nA", "b\nX"},
      {"(?x) (?i)a", "X", "A", "X"},
      {"(?u)\\d", "X", "２", "X"},
      {"(?x:a b)c d", "X", "abc d", "X"},
      {"(?u:\\w)", "X", "é", "X"},
  });
}

TEST(SubstitutionTest, GroupsAlternationAndReferences) {
  check_cases({
      {"(赤|青)い", "\\1色の", "赤い花と青い空", "赤色の花と青色の空"},
      {"(a)|b", "[\\1]", "b", "[]"},
      {"(?:a)(b)", "\\1", "ab", "b"},
      {"(?P<名前>x)(?P=名前)", "Y", "xxx", "Yx"},
      {"(a)?b\\1", "X", "b", "b"},
      {"(a)?b\\1", "X", "aba", "X"},
      {"(a)\\1*", "X", "aaab", "Xb"},
      {"(a|)*", "[\\1]", "aa", "[][]"},
      {"(?:(a)|b)+", "[\\1]", "ab", "[a]"},
      {"(?(2)a|b)(c)(d)", "X", "bcd", "X"},
      {"(a(?(1)b|c))", "X", "ac ab", "X ab"},
      {"(a)(?(1)b)", "X", "ab", "X"},
      {"(?P<n>a)?(?(n)b|c)", "X", "ab c", "X X"},
      {"(a)(?<=\\1)", "X", "a", "X"},
      {"(?<=a)b", "X", "ab b", "aX b"},
      {"(?<!a)b", "X", "ab b", "ab X"},
      {"(?<=ab|cd)e", "X", "abe cde xe", "abX cdX xe"},
      {"a(?=b)", "X", "ab ac", "Xb ac"},
      {"a(?!b)", "X", "ab ac", "ab Xc"},
      {"(?#a\\)b)c", "X", "c", "X"},
      {"a(?#c)*b", "X", "aaab", "X"},
      {"(?x) a b # comment\\", "X", "ab", "X"},
      {"(?x)a {2}", "X", "aa", "X"},
      // Inside a look-behind, parts that can only match nothing have width 0.
      {"(?<=a(?=b)*)b", "X", "ab cb", "aX cb"},
      {"(?<=a(?:)*|c)b", "X", "ab cb db", "aX cX db"},
      {"(?<=(x|yz){0}a)b", "[\\1]", "ab", "a[]"},
      {"(a){0}b\\1?", "X", "ab", "aX"},
  });
}

TEST(SubstitutionTest, KeysWithOneTextPutTheirGroupsWhereTheMatcherWould) {
  // A key that can match only one text is searched as text, its groups in fixed places and
  // its replacement expanded once. "(?=)" after the key changes nothing it matches but
  // sends it through the matcher: both ways must give the same.
  struct group_case {
    std::string key;
    std::string replacement;
    std::string text;
  };
  const group_case cases[] = {
      {"(x)", "\\g<0>\\g<0>", "xax"},
      {"((a)b)c", "[\\1|\\2|\\g<0>]", "abcabc abd"},
      {"(a){3}", "<\\1>", "aaaaaaa"},
      {"a()b", "\\1-", "abab"},
      {"(?P<n>花)(?P<m>の)", "\\g<m>\\g<n>", "花の花の"},
      {"((((x))))", "\\4\\3|", "xx"},
      {"(a(b){2})", "\\2\\1", "abbab abb"},
      {"\\((x)\\)", "\\1", "(x)(y)"},
      {"(?x) (a) (b) ", "\\2\\1", "ab ba"},
  };
  for (const group_case& c : cases) {
    SCOPED_TRACE("key «" + c.key + "» replacement «" + c.replacement + "»");
    EXPECT_TRUE(compiled_key(c.key).exact_text().has_value());
    EXPECT_EQ(substitute_all(c.key, c.replacement, c.text),
              substitute_all(c.key + "(?=)", c.replacement, c.text));
  }
  check_cases({
      {"((a)b)c", "[\\1|\\2]", "abcabc abd", "[ab|a][ab|a] abd"},
      {"(a(b){2})", "\\2\\1", "abbab abb", "babbab babb"},
  });
}

TEST(SubstitutionTest, Repetition) {
  check_cases({
      {"a+?", "X", "aaa", "XXX"},
      {"a{2}", "X", "aaaaa", "XXa"},
      {"a{2,}", "X", "aaaaa", "X"},
      {"a{,2}", "X", "aaa", "XXX"},
      {"a{,}b", "X", "aaab", "X"},
      {"a{1,2}?", "X", "aaa", "XXX"},
      {"<.*>", "X", "<a><b>", "X"},
      {"<.*?>", "X", "<a><b>", "XX"},
      {"(ab)+", "[\\1]", "ababx", "[ab]x"},
      // Counts above the engine's own limit are split; greedy and lazy order is kept.
      {"a{70000}", "X", repeated("a", 70001), "Xa"},
      {"a{65536,}", "X", repeated("a", 70000), "X"},
      {"a{1,70000}", "X", repeated("a", 70001), "XX"},
      {"a{0,70000}?b", "X", repeated("a", 66000) + "b", "X"},
  });
}

TEST(SubstitutionTest, CaseInsensitivity) {
  check_cases({
      {"(?i)a", "X", "aA", "XX"},
      {"(?i:a)b", "X", "Ab AB", "X AB"},
      {"(?i)(?-i:a)b", "X", "aB AB", "X AB"},
      {"(?i)k", "X", "kK\u212A", "XXX"},
      {"(?i)s", "X", "sSſ", "XXX"},
      {"(?i)ß", "X", "ßẞ", "XX"},
      {"(?i)i", "X", "iIİı", "XXXX"},
      {"(?i)σ", "X", "σςΣ", "XXX"},
      {"(?i)[a-z]", "X", "K\u212A1", "XX1"},
      {"(?i)[^a]", "X", "aAb", "aAX"},
      {"(?ai)é", "X", "É", "É"},
      {"(?ai)k", "X", "K\u212A", "X\u212A"},
      {"(?i)(a)\\1", "X", "aA", "X"},
      {"(?i)あ", "X", "あア", "Xア"},
  });
}

TEST(SubstitutionTest, Replacements) {
  const std::string twelve_groups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)";
  check_cases({
      {"a", "\\054", "a", ","},
      {"a", "\\,", "a", "\\,"},
      {"a", "\\。", "a", "\\。"},
      {"a", "\\077", "a", "?"},
      {"a", "\\0777", "a", "?7"},
      {"a", "\\0", "a", std::string("\0", 1)},
      {"a", "\\00000", "a",
       std::string("\0"
                   "00",
                   3)},
      {"a", "\\123", "a", "S"},
      {"(a)", "\\1a", "a", "aa"},
      {twelve_groups, "\\128", "abcdefghijkl", "l8"},
      {"a", "\\n\\t\\r\\f\\v\\a\\b\\\\", "a", "\n\t\r\f\v\a\b\\"},
      {"(a)(b)", "\\g<0>\\g<2>\\g<1>", "ab", "abba"},
      {"(a)(b)", "\\g<02>", "ab", "b"},
      {"(?P<x>a)", "[\\g<x>]", "a", "[a]"},
      {"(?P<名>a)", "\\g<名>\\g<1>", "a", "aa"},
      {"a", "", "bab", "bb"},
  });
}

// ---- Faults -----------------------------------------------------------------------------

struct fault_case {
  std::string key;
  std::string replacement;
  fault_subject subject;
  fault_kind kind;
  std::size_t position;
};

void check_faults(const std::vector<fault_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("key «" + c.key + "» replacement «" + c.replacement + "»");
    try {
      (void)substitute_all(c.key, c.replacement, "");
      ADD_FAILURE() << "no fault";
    } catch (const substitution_error& e) {
      EXPECT_EQ(e.fault().subject, c.subject);
      EXPECT_EQ(describe(e.fault().kind), describe(c.kind));
      EXPECT_EQ(e.fault().position, c.position);
    }
  }
}

constexpr auto key = fault_subject::key;

TEST(SubstitutionFaultTest, Escapes) {
  std::vector<fault_case> cases = {
      {"\\x4", "", key, fault_kind::incomplete_escape, 0},
      {"a\\u12", "", key, fault_kind::incomplete_escape, 1},
      {"\\400", "", key, fault_kind::octal_out_of_range, 0},
      {"\\U00110000", "", key, fault_kind::code_point_out_of_range, 0},
      {"\\N", "", key, fault_kind::incomplete_escape, 0},
      {"\\N{LATIN", "", key, fault_kind::incomplete_escape, 0},
      {"\\N{}", "", key, fault_kind::unknown_character_name, 0},
      {"\\N{NO SUCH NAME}", "", key, fault_kind::unknown_character_name, 0},
      {"\\N{KEYCAP NUMBER SIGN}", "", key, fault_kind::unknown_character_name, 0},
      {"a\\", "", key, fault_kind::trailing_backslash, 1},
      {"[a\\", "", key, fault_kind::trailing_backslash, 2},
      {"[\\8]", "", key, fault_kind::bad_escape, 1},
      {"[\\A]", "", key, fault_kind::bad_escape, 1},
      {"[\\Z]", "", key, fault_kind::bad_escape, 1},
      {"[\\B]", "", key, fault_kind::bad_escape, 1},
      {"[\\777]", "", key, fault_kind::octal_out_of_range, 1},
  };
  for (const char* letter :
       {"p", "h", "e", "z", "G", "Q", "K", "R", "X", "c", "g", "k", "o", "y"}) {
    cases.push_back({std::string("a\\") + letter, "", key, fault_kind::bad_escape, 1});
  }
  check_faults(cases);
}

TEST(SubstitutionFaultTest, Structure) {
  check_faults({
      {"(a", "", key, fault_kind::missing_parenthesis, 0},
      {"(?:a(b)", "", key, fault_kind::missing_parenthesis, 0},
      {"(?", "", key, fault_kind::missing_parenthesis, 0},
      {"a)", "", key, fault_kind::unbalanced_parenthesis, 1},
      {"[]", "", key, fault_kind::unterminated_set, 0},
      {"a[b", "", key, fault_kind::unterminated_set, 1},
      {"[a-", "", key, fault_kind::unterminated_set, 0},
      {"[a-\\d]", "", key, fault_kind::bad_character_range, 1},
      {"[\\d-z]", "", key, fault_kind::bad_character_range, 1},
      {"[z-a]", "", key, fault_kind::bad_character_range, 1},
      {"(?#abc", "", key, fault_kind::unterminated_comment, 0},
      {"(?<name>x)", "", key, fault_kind::unknown_extension, 0},
      {"(?>x)", "", key, fault_kind::unknown_extension, 0},
      {"(?Px)", "", key, fault_kind::unknown_extension, 0},
      {"(?q)", "", key, fault_kind::unknown_extension, 0},
      {"(?(0)a|b)", "", key, fault_kind::bad_conditional, 3},
      {"(a)(?(1)a|b|c)", "", key, fault_kind::bad_conditional, 11},
      {"(?(1a)x)", "", key, fault_kind::bad_group_name, 3},
  });
}

TEST(SubstitutionFaultTest, Repetition) {
  check_faults({
      {"*", "", key, fault_kind::nothing_to_repeat, 0},
      {"{1}", "", key, fault_kind::nothing_to_repeat, 0},
      {"a|+", "", key, fault_kind::nothing_to_repeat, 2},
      {"(*)", "", key, fault_kind::nothing_to_repeat, 1},
      {"^*", "", key, fault_kind::nothing_to_repeat, 1},
      {"\\b*", "", key, fault_kind::nothing_to_repeat, 2},
      {"(?i)*", "", key, fault_kind::nothing_to_repeat, 4},
      {"a**", "", key, fault_kind::multiple_repeat, 2},
      {"a*?+", "", key, fault_kind::multiple_repeat, 3},
      {"a{2}{3}", "", key, fault_kind::multiple_repeat, 4},
      {"(?x)a* ?", "", key, fault_kind::multiple_repeat, 7},
      {"a*(?#c)*", "", key, fault_kind::multiple_repeat, 7},
      {"x{2,1}", "", key, fault_kind::min_greater_than_max, 1},
      {"x{4294967295}", "", key, fault_kind::repeat_count_too_large, 1},
      {"x{1,99999999999}", "", key, fault_kind::repeat_count_too_large, 1},
  });
}

TEST(SubstitutionFaultTest, GroupsAndReferences) {
  check_faults({
      {"(?P<1a>x)", "", key, fault_kind::bad_group_name, 4},
      {"(?P<>x)", "", key, fault_kind::missing_group_name, 0},
      {"(?P<a", "", key, fault_kind::unterminated_group_name, 0},
      {"(?P<a>x)(?P<a>y)", "", key, fault_kind::group_name_redefined, 12},
      {"(?P=b)", "", key, fault_kind::unknown_group_name, 4},
      {"(?P<a>(?P=a))", "", key, fault_kind::open_group_reference, 6},
      {"(a\\1)", "", key, fault_kind::open_group_reference, 2},
      {"\\2(a)(b)", "", key, fault_kind::invalid_group_reference, 0},
      {"(a)\\2", "", key, fault_kind::invalid_group_reference, 3},
      {"(?(3)a)(b)", "", key, fault_kind::invalid_group_reference, 3},
      {"(a)(?(4294967297)b)", "", key, fault_kind::invalid_group_reference, 6},
      {"(?(x)a)", "", key, fault_kind::unknown_group_name, 3},
      {"(a|bc)(?<=\\1)", "", key, fault_kind::variable_lookbehind, 6},
      {"(?<=a|bc)", "", key, fault_kind::variable_lookbehind, 0},
      {"(?<!a*)", "", key, fault_kind::variable_lookbehind, 0},
      {"(a)(?<=(?(1)b|cd))", "", key, fault_kind::variable_lookbehind, 3},
      {"(?<=(x|yz){1})", "", key, fault_kind::variable_lookbehind, 0},
      {"(?<=(?(1)a))(b)", "", key, fault_kind::variable_lookbehind, 0},
  });
}

TEST(SubstitutionFaultTest, Flags) {
  check_faults({
      {"a(?i)b", "", key, fault_kind::global_flags_not_at_start, 1},
      {"a|(?i)b", "", key, fault_kind::global_flags_not_at_start, 2},
      {"(?:(?i)b)", "", key, fault_kind::global_flags_not_at_start, 3},
      {"(?i-i:a)", "", key, fault_kind::bad_flag, 0},
      {"(?-a:a)", "", key, fault_kind::bad_flag, 3},
      {"(?-u:a)", "", key, fault_kind::bad_flag, 3},
      {"(?L)", "", key, fault_kind::bad_flag, 2},
      {"(?au)", "", key, fault_kind::bad_flag, 3},
      {"(?a)(?u)", "", key, fault_kind::bad_flag, 4},
      {"(?iq)", "", key, fault_kind::bad_flag, 3},
      {"(?-i)", "", key, fault_kind::bad_flag, 4},
      {"(?i", "", key, fault_kind::bad_flag, 3},
  });
}

TEST(SubstitutionFaultTest, Replacements) {
  constexpr auto repl = fault_subject::replacement;
  const std::string two = "(a)(?P<n>b)";
  std::vector<fault_case> cases = {
      {two, "\\8", repl, fault_kind::invalid_group_reference, 0},
      {two, "x\\3", repl, fault_kind::invalid_group_reference, 1},
      {two, "\\128", repl, fault_kind::invalid_group_reference, 0},
      {two, "\\g<3>", repl, fault_kind::invalid_group_reference, 0},
      {two, "\\g<99999999999>", repl, fault_kind::invalid_group_reference, 0},
      {two, "\\g< 1 >", repl, fault_kind::bad_group_name, 0},
      {two, "\\g<+1>", repl, fault_kind::bad_group_name, 0},
      {two, "\\g<-1>", repl, fault_kind::bad_group_name, 0},
      {two, "\\g", repl, fault_kind::missing_less_than, 0},
      {two, "\\g1", repl, fault_kind::missing_less_than, 0},
      {two, "\\g<1", repl, fault_kind::unterminated_group_name, 0},
      {two, "\\g<>", repl, fault_kind::missing_group_name, 0},
      {two, "\\g<zz>", repl, fault_kind::unknown_group_name, 0},
      {two, "\\400", repl, fault_kind::octal_out_of_range, 0},
      {two, "ab\\", repl, fault_kind::trailing_backslash, 2},
      // The key is checked first.
      {"a**", "\\q", key, fault_kind::multiple_repeat, 2},
  };
  for (const char* escape :
       {"\\u0041", "\\N{DIGIT ONE}", "\\x41", "\\d", "\\w", "\\s", "\\q", "\\Z"}) {
    cases.push_back({two, escape, repl, fault_kind::bad_escape, 0});
  }
  check_faults(cases);
}

TEST(SubstitutionFaultTest, FaultsComeBeforeTheTextIsLookedAt) {
  // The replacement is bad although nothing matches, and the text is empty.
  EXPECT_THROW((void)substitute_all("zzz", "\\d", "abc"), substitution_error);
  EXPECT_THROW((void)substitute_all("(", "x", ""), substitution_error);
}

TEST(SubstitutionFaultTest, GrowingATextPastTheLimitIsAFault) {
  // Ten bytes more are allowed and eleven are not, whichever way the key is searched: as
  // plain text, as a text with groups, through the matcher.
  search_limits limits;
  limits.max_growth = 10;
  substitution_engine engine(limits);
  struct growth_case {
    std::string key;
    std::string replacement;
  };
  const growth_case cases[] = {{"x", "xx"}, {"(x)", "\\1\\1"}, {"[x]", "xx"}, {"x", "\\g<0>x"}};
  for (const growth_case& c : cases) {
    SCOPED_TRACE("key «" + c.key + "» replacement «" + c.replacement + "»");
    EXPECT_EQ(engine.substitute_all(c.key, c.replacement, "ax" + repeated("x", 9)),
              "a" + repeated("x", 20));
    try {
      (void)engine.substitute_all(c.key, c.replacement, "a" + repeated("x", 11));
      ADD_FAILURE() << "no fault";
    } catch (const substitution_error& e) {
      EXPECT_EQ(e.fault().subject, fault_subject::text);
      EXPECT_EQ(e.fault().kind, fault_kind::text_too_large);
      EXPECT_EQ(e.fault().detail, "would reach 23 bytes");
    }
  }
  // What the limit counts is growth: a long text that does not grow is never refused.
  EXPECT_EQ(engine.substitute_all("x", "y", repeated("x", 100)), repeated("y", 100));
}

TEST(SubstitutionFaultTest, DeepNestingIsAFaultNotACrash) {
  try {
    (void)substitute_all(std::string(100000, '('), "", "");
    ADD_FAILURE() << "no fault";
  } catch (const substitution_error& e) {
    EXPECT_EQ(e.fault().kind, fault_kind::nesting_too_deep);
    EXPECT_EQ(e.fault().position, 200u);
  }
  // Right at the limit it still works, and PCRE2 takes the translation.
  std::string deep = repeated("(", 200) + "a" + repeated(")", 200);
  EXPECT_EQ(substitute_all(deep, "\\g<200>", "a"), "a");
}

TEST(SubstitutionFaultTest, EngineLimitsAreFaultsNeverNoMatch) {
  // Exponential backtracking: every way to split the a's is tried before the "c" fails.
  std::string text = repeated("a", 60) + "bc";
  try {
    (void)substitute_all("(?:a|aa)*c", "X", text);
    ADD_FAILURE() << "no fault";
  } catch (const substitution_error& e) {
    EXPECT_EQ(e.fault().subject, fault_subject::text);
    EXPECT_EQ(e.fault().kind, fault_kind::match_limit);
  }
}

// The outcome of a key on a text: what it made, or where and why it was stopped.
std::string outcome(substitution_engine& engine, std::string_view key, std::string_view text) {
  try {
    return "text " + engine.substitute_all(key, "X", text);
  } catch (const substitution_error& e) {
    return "fault " + std::to_string(static_cast<int>(e.fault().kind)) + " at " +
           std::to_string(e.fault().position) + ": " + e.fault().detail;
  }
}

TEST(SubstitutionFaultTest, ManyLongSearchesOverOneTextAreAFault) {
  // Each search for "a*b" runs to the end of the line before "a" matches one character: no
  // single search is long, but together they are quadratic. A small budget makes the point
  // without waiting for the real one; the same budget lets a key that needs as many
  // searches, each short, through. (A text's last stretch is searched whole, and each
  // search of it is counted as seeing all of it: that stretch is kept short here.)
  search_limits limits;
  limits.base_work = 50'000'000;
  limits.work_per_byte = 0;
  limits.whole_text_bytes = 1024;
  substitution_engine engine(limits);
  const std::string line = repeated("a", 200000);
  try {
    (void)engine.substitute_all("a*b|a", "X", line);
    ADD_FAILURE() << "no fault";
  } catch (const substitution_error& e) {
    EXPECT_EQ(e.fault().subject, fault_subject::text);
    EXPECT_EQ(e.fault().kind, fault_kind::match_limit);
    EXPECT_GT(e.fault().position, 0u);
    EXPECT_NE(e.fault().detail.find("50,000,000"), std::string::npos) << e.fault().detail;
  }
  EXPECT_EQ(engine.substitute_all("a(?!b)", "X", line), repeated("X", 200000));
  EXPECT_EQ(engine.substitute_all("[ab]*b|a", "X", repeated("ab", 100000)), "X");
}

TEST(SubstitutionFaultTest, SearchesThatNeedManyStepsAreCounted) {
  // Each search tries every way to split a run of a's before the "b" stops it, at each
  // place of the run, and then matches the "ac" after: tens of thousands of steps for a
  // match of two bytes. The bytes alone would let every one through.
  const std::string piece = repeated("a", 24) + "bac";
  search_limits limits;
  limits.base_work = 4'000'000;
  limits.work_per_byte = 0;
  substitution_engine small(limits);
  substitution_engine usual;
  for (const int pieces : {1, 200}) {
    SCOPED_TRACE(pieces);
    const std::string text = repeated(piece, static_cast<std::size_t>(pieces));
    const std::string made = repeated(repeated("a", 24) + "bX", static_cast<std::size_t>(pieces));
    EXPECT_EQ(usual.substitute_all("(?:a|aa)*c", "X", text), made);
    if (pieces == 1) {
      EXPECT_EQ(small.substitute_all("(?:a|aa)*c", "X", text), made);
    } else {
      EXPECT_THROW((void)small.substitute_all("(?:a|aa)*c", "X", text), substitution_error);
    }
  }
}

TEST(SubstitutionFaultTest, TheBudgetCountsWorkNotTime) {
  // The same key and text end the same way every time, at the same place, whether the
  // machine is idle or busy: the budget never reads a clock.
  search_limits limits;
  limits.base_work = 20'000'000;
  limits.work_per_byte = 0;
  const std::string line = repeated("a", 100000);
  auto outcomes = [&] {
    std::vector<std::string> seen;
    for (const std::size_t size : {std::size_t{3000}, std::size_t{20000}, line.size()}) {
      substitution_engine engine(limits);
      seen.push_back(outcome(engine, "a*b|a", std::string_view(line).substr(0, size)));
    }
    return seen;
  };
  const std::vector<std::string> idle = outcomes();
  EXPECT_EQ(idle[0], "text " + repeated("X", 3000));
  EXPECT_EQ(idle[2].rfind("fault", 0), 0u) << idle[2];
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (int i = 0; i < 3; ++i) {
    load.emplace_back([&stop] {
      volatile std::uint64_t spin = 0;
      while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
    });
  }
  const std::vector<std::string> busy = outcomes();
  stop = true;
  for (std::thread& t : load) t.join();
  EXPECT_EQ(busy, idle);
}

TEST(SubstitutionTest, ALongTextSearchedInWindowsMatchesAsWhole) {
  // Searched in windows, a long text must give every match the whole text gives: keys that
  // look past their match, at the end, around a window's edge, back at what came before.
  const std::vector<std::string> keys = {
      "a$",     "$",        "a\\b",  "\\B",    "a(?!b)", "a(?=b)", "(?<=a)b", "x*",       "a+",
      "(a)\\1", "a(?=.*z)", "[^z]+", "(?m)^a", "(?m)b$", "あ+",    "a{2,}",   "(?:ab)*z", "(?i)q"};
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    if (i % 11 == 0 || i % 13 == 0) text += "q";
    text += (i % 7 == 0) ? "あa" : (i % 5 == 0) ? "aab\n" : (i % 3 == 0) ? "ba" : "aaa";
  }
  text += "z";
  search_limits whole;
  whole.whole_text_bytes = SIZE_MAX;
  search_limits windows;
  windows.whole_text_bytes = 0;
  substitution_engine by_whole(whole);
  substitution_engine by_windows(windows);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    for (const std::size_t size : {std::size_t{5}, std::size_t{700}, text.size()}) {
      const std::string_view part = std::string_view(text).substr(text.size() - size);
      EXPECT_EQ(by_windows.substitute_all(key, "<\\g<0>>", part),
                by_whole.substitute_all(key, "<\\g<0>>", part));
    }
  }
  // A match that starts right where a window found nothing ends.
  for (std::size_t before = 4000; before < 4200; ++before) {
    const std::string line = repeated("a", before) + "q" + repeated("a", 300);
    EXPECT_EQ(by_windows.substitute_all("(?i)q", "<\\g<0>>", line),
              repeated("a", before) + "<q>" + repeated("a", 300))
        << before;
  }
}

TEST(SubstitutionEngineTest, RemembersFaultsAndReusesCompiledKeys) {
  substitution_engine engine;
  for (int i = 0; i < 2; ++i) {
    try {
      (void)engine.substitute_all("a**", "x", "aaa");
      ADD_FAILURE() << "no fault";
    } catch (const substitution_error& e) {
      EXPECT_EQ(e.fault().kind, fault_kind::multiple_repeat);
    }
  }
  // A bad replacement of a good key does not spoil the key for other replacements.
  EXPECT_THROW((void)engine.substitute_all("(a)", "\\2", "a"), substitution_error);
  EXPECT_EQ(engine.substitute_all("(a)", "[\\1]", "a"), "[a]");
  std::string out = "stale";
  EXPECT_FALSE(engine.substitute_all_into("(a)", "x", "bcd", out));
  EXPECT_EQ(out, "bcd");
}

TEST(SubstitutionEngineTest, EveryValidKeyTranslatesToAPatternPcre2Accepts) {
  // Keys near the engine's limits: they must compile, or fail as a limit, never as a bug.
  for (std::string k : {"(?i)[\\x00-\\U0010FFFF]", "[\\ud7ff-\\ue000]", "(?<=\\b\\B$^)a",
                        "(?i)(?<=(a)\\1)", "a{65535}", "a{0,200000}", "(?:a|b){2}(?:c){0}?"}) {
    SCOPED_TRACE(k);
    try {
      compiled_key compiled(k);
    } catch (const substitution_error& e) {
      EXPECT_NE(e.fault().kind, fault_kind::internal_error) << e.what();
    }
  }
}

}  // namespace
}  // namespace sakubun
