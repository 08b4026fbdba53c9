// The search for pairs of bytes, sixteen positions at a time, must visit exactly the
// positions a byte-by-byte look does, for every set it accepts, up to the last position.
#include "byte_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sakubun {
namespace {

using pair = byte_pairs::pair;

bool in(byte_pairs::range r, unsigned char byte) { return r.low <= byte && byte <= r.high; }

TEST(byte_pairs, visits_the_pairs_as_a_plain_look_does) {
  // Lead and second bytes of kana, of kanji (several pairs), ranges at the ends of the
  // byte values and across the sign of a signed byte.
  const std::vector<pair> sets[] = {
      {{{0xE3, 0xE3}, {0x82, 0x83}}},
      {{{0xE4, 0xE4}, {0xB8, 0xBF}}, {{0xE5, 0xE8}, {0x80, 0xBF}}, {{0xE9, 0xE9}, {0x80, 0xBE}}},
      {{{0x00, 0x00}, {0xFF, 0xFF}},
       {{0x7F, 0x80}, {0x7F, 0x80}},
       {{'a', 'a'}, {'b', 'b'}},
       {{0xF0, 0xFF}, {0x00, 0x10}}},
      {},
  };
  std::mt19937 random(20263);
  std::vector<unsigned char> text;
  for (const std::vector<pair>& pairs : sets) {
    const std::optional<byte_pairs> set = byte_pairs::of(pairs);
    ASSERT_TRUE(set.has_value());
    auto is_pair = [&](std::size_t at) {
      for (const pair& p : pairs) {
        if (in(p.first, text[at]) && in(p.second, text[at + 1])) return true;
      }
      return false;
    };
    for (int t = 0; t < 3000; ++t) {
      // Bytes drawn mostly from the pairs' own ranges, so that pairs and near misses (a first
      // byte without its second) fall at every place of a block, the last one included.
      text.resize(random() % 70);
      for (unsigned char& byte : text) {
        byte = static_cast<unsigned char>(random());
        if (!pairs.empty() && random() % 4 != 0) {
          const pair& p = pairs[random() % pairs.size()];
          const byte_pairs::range r = random() % 2 == 0 ? p.first : p.second;
          byte = static_cast<unsigned char>(r.low + random() % (r.high - r.low + 1u));
        }
      }
      // Every pair in order, up to the call that asks for no more (at `stop` or after it).
      const std::size_t stop = random() % 3 == 0 ? random() % 70 : text.size();
      std::vector<std::size_t> expected;
      for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (!is_pair(at)) continue;
        expected.push_back(at);
        if (at >= stop) break;
      }
      std::vector<std::size_t> visited;
      set->for_each(text.data(), text.size(), [&](std::size_t at) {
        visited.push_back(at);
        return at < stop;
      });
      SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
      ASSERT_EQ(visited, expected);
    }
  }
}

TEST(byte_pairs, takes_no_more_pairs_than_it_searches_for_at_once) {
  const pair p{{1, 1}, {2, 2}};
  const std::vector<pair> four(4, p), five(5, p);
  EXPECT_TRUE(byte_pairs::of(four).has_value());
  EXPECT_FALSE(byte_pairs::of(five).has_value());
}

}  // namespace
}  // namespace sakubun
