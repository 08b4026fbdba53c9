// The lines' text as UTF-16 code units: every kind of character, the ASCII runs taken eight
// bytes at a time with a character across their edge, and malformed bytes, which must still
// take exactly the units utf16_length counts so that the spans' offsets hold.
#include "utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sakubun::web {
namespace {

struct utf16_case {
  const char* name;
  std::string utf8;
  std::u16string units;
};

TEST(Utf16Text, GivesTheUnitsJavaScriptHolds) {
  const utf16_case cases[] = {
      {"empty", "", u""},
      {"ascii shorter than a run", "abc\n", u"abc\n"},
      {"two runs and a tail", "0123456789abcdefXY", u"0123456789abcdefXY"},
      {"kana after seven ascii bytes", "abcdefgあ", u"abcdefgあ"},
      {"two and three bytes", "é〈句〉\u0085\u2028", u"é〈句〉\u0085\u2028"},
      {"outside the BMP", "𝄞a🌸", u"𝄞a🌸"},
      {"byte-order mark", "\xEF\xBB\xBFP", u"\uFEFFP"},
      {"stray continuation byte", "a\x80z", u"az"},
      {"sequence cut short by ascii", "\xE3\x81z", u"\uFFFDz"},
      {"cut short at the end", "ab\xF0\x9D", u"ab\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF!", u"\uFFFD!"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD"},
      {"lead byte FF", "\xFFx", u"\uFFFD\uFFFDx"},
  };
  for (const utf16_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out = u"<";
    append_utf16(out, c.utf8);
    EXPECT_EQ(out, u"<" + c.units);
    EXPECT_EQ(utf16_length(c.utf8), c.units.size());
  }
}

}  // namespace
}  // namespace sakubun::web
