// The search for a set of bytes, many at a time, must stop exactly where the byte-by-byte
// search does, and visit the same members, for every set it accepts.
#include "byte_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace sakubun {
namespace {

std::array<bool, 256> members_of(std::initializer_list<std::pair<int, int>> ranges) {
  std::array<bool, 256> members{};
  for (const auto& [low, high] : ranges) {
    for (int value = low; value <= high; ++value) members[static_cast<std::size_t>(value)] = true;
  }
  return members;
}

TEST(byte_ranges, finds_the_members_as_a_plain_search_does) {
  // Ranges at the ends of the byte values and across the sign of a signed byte.
  const std::array<bool, 256> sets[] = {
      members_of({{'0', '9'}}),
      members_of({{0, 0}}),
      members_of({{255, 255}}),
      members_of({{0x7F, 0x80}}),
      members_of({{'#', '#'}, {'0', '9'}, {0x88, 0x89}, {0xF0, 0xFF}}),
      members_of({}),
  };
  std::mt19937 random(20262);
  std::vector<unsigned char> text;
  for (const std::array<bool, 256>& members : sets) {
    const std::optional<byte_ranges> set = byte_ranges::of(members);
    ASSERT_TRUE(set.has_value());
    for (int t = 0; t < 2000; ++t) {
      // Mostly bytes outside the set, so that members fall at every place of a block.
      text.resize(random() % 70);
      for (unsigned char& byte : text) {
        do byte = static_cast<unsigned char>(random());
        while (members[byte] && random() % 16 != 0);
      }
      const std::size_t from = text.empty() ? 0 : random() % text.size();
      const auto first = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                      [&](unsigned char byte) { return members[byte]; });
      const auto expected = static_cast<std::size_t>(first - text.begin());
      SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes from " +
                   std::to_string(from));
      ASSERT_EQ(set->find(text.data(), from, text.size()), expected);
      ASSERT_EQ(set->find_bytewise(text.data(), from, text.size()), expected);

      // Every member in order, up to the call that asks for no more (the one at `from` or
      // after it).
      std::vector<std::size_t> members_expected;
      for (std::size_t at = 0; at < text.size(); ++at) {
        if (members[text[at]]) members_expected.push_back(at);
        if (members[text[at]] && at >= from) break;
      }
      std::vector<std::size_t> visited;
      set->for_each(text.data(), text.size(), [&](std::size_t at) {
        visited.push_back(at);
        return at < from;
      });
      ASSERT_EQ(visited, members_expected);
    }
  }
}

TEST(byte_ranges, takes_no_set_of_more_ranges_than_it_searches_for_at_once) {
  EXPECT_TRUE(byte_ranges::of(members_of({{1, 1}, {3, 3}, {5, 5}, {7, 7}})).has_value());
  EXPECT_FALSE(byte_ranges::of(members_of({{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}})).has_value());
  // Neighbouring values make one range.
  EXPECT_TRUE(byte_ranges::of(members_of({{1, 2}, {3, 3}, {4, 5}, {7, 7}, {9, 9}})).has_value());
}

}  // namespace
}  // namespace sakubun
