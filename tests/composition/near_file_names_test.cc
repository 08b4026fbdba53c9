// The names a writer may have given a file instead of the one the program opens.
#include "near_file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sakubun::near_file_names;

TEST(near_file_names, finds_names_that_read_the_same_and_leaves_other_names_alone) {
  struct name_case {
    std::string wanted;
    std::vector<std::string> names;
    std::vector<std::string> near;
  };
  const name_case cases[] = {
      // A half-width digit where the name has a full-width one, and the other way round.
      {"構文２.txt", {"構文2.txt", "文字列.txt"}, {"構文2.txt"}},
      {"file2.txt", {"ｆｉｌｅ２．ｔｘｔ"}, {"ｆｉｌｅ２．ｔｘｔ"}},
      // Explorer hides a known extension, so "文字列.txt" typed as a name gets a second one.
      {"文字列.txt", {"文字列.txt.txt", "文字列.TXT.txt"}, {"文字列.txt.txt", "文字列.TXT.txt"}},
      // Letters in another case, which a file system that tells cases apart keeps apart.
      {"構文２.txt", {"構文２.TXT"}, {"構文２.TXT"}},
      // A compatibility ideograph (U+F99C) that normalisation form C makes 列 (U+5217).
      {"文字列.txt", {"文字\uF99C.txt"}, {"文字\uF99C.txt"}},
      // Kana written as a base and a combining mark.
      {"がっこう.txt", {"か\u3099っこう.txt"}, {"か\u3099っこう.txt"}},
      // A full-width space for a half-width one.
      {"a b.txt", {"a\u3000b.txt"}, {"a\u3000b.txt"}},
      // The name itself, other files and near misses that are not the same name.
      {"構文２.txt", {"構文２.txt", "構文.txt", "構文3.txt", "構文２.txt.bak", "構文２.md"}, {}},
      {"構文.txt", {"構文.txt.txt.txt", "構文txt", "構文.tx"}, {}},
      // Bytes that are no UTF-8 are compared as they are and match nothing.
      {"構文.txt", {"\xE6\xA7.txt", "\xFF"}, {}},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(near_file_names(c.wanted, c.names), c.near);
  }
}

}  // namespace
