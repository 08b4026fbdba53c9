#include "byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace sakubun
