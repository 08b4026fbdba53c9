#include <gtest/gtest.h>

#include <string>

#include "diagnostic_text.h"

namespace sakubun {
namespace {

struct format_case {
  std::string name;
  diagnostic fault;
  std::string expected;
};

TEST(format_diagnostic, heading_line_and_caret_aligned_on_a_terminal) {
  const std::string expansion = "一行目\n二\tx\\q";
  // A long line shows 60 characters before the caret and 100 from it on.
  const std::string long_line = std::string(100, 'a') + "*" + std::string(200, 'b');
  const format_case cases[] = {
      {"no file", {.message = "cannot write"}, "sakubun: error: cannot write\n"},
      {"file only", {.file = "出力.txt", .message = "m"}, "出力.txt: error: m\n"},
      {"ascii caret",
       {.file = "f", .line = 2, .column = 3, .message = "m", .excerpt = "ab*c", .caret = 2},
       "f:2:3: error: m\nab*c\n  ^\n"},
      {"wide characters get wide spaces, tabs stay tabs",
       {.file = "f", .line = 1, .column = 5, .message = "m", .excerpt = "花\tａb*", .caret = 4},
       "f:1:5: error: m\n花\tａb*\n\u3000\t\u3000 ^\n"},
      {"a byte-order mark and a combining mark take no room",
       {.file = "f",
        .line = 1,
        .column = 5,
        .message = "m",
        .excerpt = "\uFEFFke\u0301*",
        .caret = 4},
       "f:1:5: error: m\n\uFEFFke\u0301*\n  ^\n"},
      {"an enclosing mark takes no room",
       {.file = "f", .line = 1, .column = 3, .message = "m", .excerpt = "1\u20DD*", .caret = 2},
       "f:1:3: error: m\n1\u20DD*\n ^\n"},
      {"caret after the text",
       {.file = "f", .line = 1, .column = 3, .message = "m", .excerpt = "ab", .caret = 2},
       "f:1:3: error: m\nab\n  ^\n"},
      {"only the excerpt line that holds the caret",
       {.file = "f", .line = 4, .message = "m", .excerpt = expansion, .caret = 7},
       "f:4: error: m\n二\tx\\q\n\u3000\t ^\n"},
      {"a long line is cut around the caret",
       {.file = "f", .line = 1, .column = 101, .message = "m", .excerpt = long_line, .caret = 100},
       "f:1:101: error: m\n..." + std::string(60, 'a') + "*" + std::string(99, 'b') + "...\n" +
           std::string(63, ' ') + "^\n"},
      {"the start of a long line is shown as it is",
       {.file = "f", .line = 1, .column = 1, .message = "m", .excerpt = long_line, .caret = 0},
       "f:1:1: error: m\n" + std::string(100, 'a') + "*" + std::string(59, 'b') + "...\n^\n"},
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_diagnostic(c.fault), c.expected);
  }
}

}  // namespace
}  // namespace sakubun
