// The formatter: values at numbered placeholders in any order, braces, and patterns that a
// faulty translation could bring.
#include "message_format.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

TEST(format_message, puts_each_value_at_its_placeholder) {
  struct format_case {
    std::string pattern;
    std::string expected;
  };
  // The values of every row: "A", "B", then one that looks like a placeholder itself.
  const format_case cases[] = {
      {"{0} of {1}", "A of B"},
      {"{1} の {0}", "B の A"},
      {"{0}{0}{1}", "AAB"},
      {"no placeholder", "no placeholder"},
      {"", ""},
      // A value is put in as it is, never read as a pattern again: keys hold braces.
      {"key {2}", "key {1}{0}"},
      // Doubled braces are one brace.
      {"{{0}} is {0}", "{0} is A"},
      {"}}{{", "}{"},
      // What names no value stays as written, so a faulty translation still shows it all.
      {"{3}", "{3}"},
      {"{x}", "{x}"},
      {"{}", "{}"},
      {"{0", "{0"},
      {"{-1}", "{-1}"},
      {"a { b } c", "a { b } c"},
      {"{99999999999999999999999}", "{99999999999999999999999}"},
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(sakubun::format_message(c.pattern, {"A", "B", "{1}{0}"}), c.expected);
  }
}

TEST(format_message, reads_placeholders_of_more_than_one_digit) {
  const std::initializer_list<std::string_view> eleven = {"0", "1", "2", "3", "4",  "5",
                                                          "6", "7", "8", "9", "ten"};
  EXPECT_EQ(sakubun::format_message("{10}/{1}{0}", eleven), "ten/10");
  EXPECT_EQ(sakubun::format_message("{11}", eleven), "{11}");
}

}  // namespace

TEST(grouped_digits, groups_by_threes_from_the_right) {
  const std::pair<unsigned long long, std::string_view> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {65536, "65,536"},
      {134217730, "134,217,730"},
      {18446744073709551615ULL, "18,446,744,073,709,551,615"},
  };
  for (const auto& [number, expected] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(sakubun::grouped_digits(number), expected);
  }
}
