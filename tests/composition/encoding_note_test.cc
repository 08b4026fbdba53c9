#include "encoding_note.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input_lines.h"

namespace sakubun {
namespace {

struct guess_case {
  std::string name;
  std::string bytes;
  std::optional<likely_encoding> encoding;  // none: no guess
  std::string line = "";                    // the faulty line, decoded
  std::size_t caret = 0;
};

// The bytes are what the editors write: 【色】:赤,青 is 81 79 90 46 81 7A 3A 90 D4 2C 90 C2 in
// Shift_JIS and A1 DA BF A7 A1 DB 3A C0 D6 2C C0 C4 in EUC-JP.
TEST(guess_encoding, names_the_encoding_that_explains_the_whole_file) {
  const guess_case cases[] = {
      {"utf-16 little-endian", "\xFF\xFE\x10\x30", likely_encoding::utf16_little_endian},
      {"utf-16 big-endian", "\xFE\xFF\x30\x10", likely_encoding::utf16_big_endian},
      {"shift_jis", "\x81\x79\x90\x46\x81\x7A:\x90\xD4,\x90\xC2\n", likely_encoding::shift_jis,
       "【色】:赤,青", 0},
      {"shift_jis, fault on a later line, caret on its character", "W:w\r\nP:ab\x82\xA0\r\nQ:q\n",
       likely_encoding::shift_jis, "P:abあ", 4},
      // C3 A9 is é in UTF-8 but two half-width katakana in Shift_JIS: columns differ.
      {"valid utf-8 before the fault is counted as shift_jis characters", "\xC3\xA9\x82\xA0",
       likely_encoding::shift_jis, "ﾃｩあ", 2},
      // E3 81 82 is あ in UTF-8; in Shift_JIS E3 81 is one kanji and 82 A0 is あ, so the
      // fault at A0 stands inside a character.
      {"fault inside a shift_jis character", "\xE3\x81\x82\xA0", likely_encoding::shift_jis, "縺あ",
       1},
      // Every byte is 0xA1-0xDF or ASCII: this reads as half-width katakana in Shift_JIS too.
      {"euc-jp that also decodes as shift_jis", "\xA1\xDA\xBF\xA7\xA1\xDB:\xC0\xD6,\xC0\xC4\n",
       likely_encoding::euc_jp, "【色】:赤,青", 0},
      // ICU's EUC-JP reads 0x81 and 0x90 as C1 controls, so this would pass as EUC-JP.
      {"shift_jis that decodes as euc-jp only into controls", "\x81\x79\x90\x46\x81\x7A",
       likely_encoding::shift_jis, "【色】", 0},
      {"utf-8 japanese with one damaged byte", "【色】:赤,青\n【形】:丸\x93,四角\n", std::nullopt},
      {"latin-1", "caf\xE9:x\n", std::nullopt},
  };
  for (const guess_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<encoding_fault> fault = find_encoding_fault(c.bytes);
    ASSERT_TRUE(fault.has_value());
    const std::size_t line_start = c.bytes.find_last_of('\n', fault->offset) + 1;
    const std::optional<encoding_guess> guess = guess_encoding(c.bytes, line_start, fault->offset);
    ASSERT_EQ(guess.has_value(), c.encoding.has_value());
    if (!guess) continue;
    EXPECT_EQ(guess->encoding, *c.encoding);
    EXPECT_EQ(guess->line, c.line);
    EXPECT_EQ(guess->caret, c.caret);
  }
}

}  // namespace
}  // namespace sakubun
