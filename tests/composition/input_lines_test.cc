#include "input_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "diagnostic_text.h"

namespace sakubun {
namespace {

struct split_case {
  std::string_view name;
  std::string_view text;
  std::vector<std::string> lines;
};

TEST(split_lines, turns_every_line_ending_into_one_lf) {
  const split_case cases[] = {
      {"empty file", "", {}},
      {"lf", "a\nb\n", {"a\n", "b\n"}},
      {"cr lf", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"lone cr", "a\rb\r", {"a\n", "b\n"}},
      {"mixed, cr cr lf is two endings", "a\r\r\nb\nc", {"a\n", "\n", "b\n", "c"}},
      {"last line without ending", "a\nb", {"a\n", "b"}},
      {"empty lines", "\n\n", {"\n", "\n"}},
      {"no other ending", "a\vb\fc\u0085d\u2028e\n", {"a\vb\fc\u0085d\u2028e\n"}},
      {"byte-order mark stays", "\uFEFFa\n", {"\uFEFFa\n"}},
      // Longer than the sixteen bytes that are searched for an ending at a time.
      {"long lines",
       "春の終わりに川沿いの道を\n夕暮れの空が\n",
       {"春の終わりに川沿いの道を\n", "夕暮れの空が\n"}},
      {"endings first and last", "\rab\r\n", {"\n", "ab\n"}},
      {"endings only", "\r\r\n\r\n\n\r", {"\n", "\n", "\n", "\n", "\n"}},
      {"a cr late in a long text",
       "春の終わりに川沿いの道を\r夕暮れ",
       {"春の終わりに川沿いの道を\n", "夕暮れ"}},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_lines(c.text), c.lines);
    // The one-buffer form of a large frame file splits alike, walked or indexed.
    const line_buffer buffer{byte_buffer(c.text)};
    std::vector<std::string> walked;
    for (const std::string_view line : buffer) walked.emplace_back(line);
    EXPECT_EQ(walked, c.lines);
    std::vector<std::string> indexed;
    for (std::size_t i = 0; i < buffer.size(); ++i) indexed.emplace_back(buffer[i]);
    EXPECT_EQ(indexed, c.lines);
  }
}

struct encoding_case {
  std::string_view name;
  std::string_view bytes;
  std::size_t offset;
  unsigned char byte;
  std::string_view reason;
};

const encoding_case invalid_sequences[] = {
    {"stray continuation", "ab\x80", 2, 0x80, "stray continuation byte"},
    {"overlong two bytes", "\xC1\xBF", 0, 0xC1, "overlong encoding"},
    {"overlong three bytes", "x\xE0\x9F\xBF", 1, 0xE0, "overlong encoding"},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0xF0, "overlong encoding"},
    {"surrogate", "\xED\xA0\x80", 0, 0xED, "surrogate code point"},
    {"above U+10FFFF after F4", "\xF4\x90\x80\x80", 0, 0xF4, "code point beyond U+10FFFF"},
    {"above U+10FFFF lead", "\xF5\x80\x80\x80", 0, 0xF5, "code point beyond U+10FFFF"},
    {"never used", "\xFF", 0, 0xFF, "byte that UTF-8 never uses"},
    {"truncated at end", "\xE3\x81", 0, 0xE3, "truncated sequence"},
    {"truncated before ascii",
     "\xE3\x81"
     "a",
     0, 0xE3, "truncated sequence"},
    {"valid text before", "花\xE3", 3, 0xE3, "truncated sequence"},
    {"lead byte where a continuation is due", "\xE3\x81\xE3\x81\x82", 0, 0xE3,
     "truncated sequence"},
    {"two bytes cut short", "\xC3z", 0, 0xC3, "truncated sequence"},
    {"four bytes cut short", "\xF1\x80\x80z", 0, 0xF1, "truncated sequence"},
    {"continuation after a whole character", "あ\x82", 3, 0x82, "stray continuation byte"},
};

// Both searches against the plain answer, for every place in texts longer than the blocks
// they look at, with LFs at every distance from each other and from the ends.
TEST(find_encoding_fault, names_the_first_byte_of_every_kind_of_invalid_sequence) {
  for (const encoding_case& c : invalid_sequences) {
    SCOPED_TRACE(c.name);
    const auto fault = find_encoding_fault(c.bytes);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->offset, c.offset);
    EXPECT_EQ(fault->byte, c.byte);
    EXPECT_EQ(fault->reason, c.reason);
  }
}

TEST(find_encoding_fault, finds_every_fault_at_every_place_in_a_long_text) {
  // Long texts are checked many bytes at a time: each fault must be found wherever it falls
  // in such a block, after valid characters of every length, and before more text.
  const std::string_view fills[] = {
      "a", "あ", "é", "𝄞", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"};
  for (const encoding_case& c : invalid_sequences) {
    for (const std::string_view fill : fills) {
      for (int count = 0; count < 24; ++count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += fill;
        const std::size_t before = text.size();
        text += c.bytes;
        text += "zzzzzzzzzzzzzzzzzzzzあいうえおかきくけこ";
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(count) + " x " +
                     std::string(fill));
        const auto fault = find_encoding_fault(text);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->offset, before + c.offset);
        EXPECT_EQ(fault->reason, c.reason);
      }
    }
  }
}

TEST(find_encoding_fault, accepts_the_edges_of_valid_utf8) {
  // U+007F, U+0080, U+07FF, U+0800, U+D7FF, U+E000, U+FFFF, U+10000, U+10FFFF.
  const std::string_view edges =
      "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
      "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
  EXPECT_FALSE(find_encoding_fault(edges));
  // The same many times over, starting at every offset of a block of the fast check.
  for (std::size_t shift = 0; shift < 16; ++shift) {
    std::string text(shift, 'a');
    for (int k = 0; k < 8; ++k) text += edges;
    EXPECT_FALSE(find_encoding_fault(text)) << "shifted by " << shift;
  }
}

TEST(read_lines, diagnostic_gives_byte_offset_line_and_column_in_characters) {
  try {
    (void)read_lines("構文２.txt", "一行目\r\n二行\xC0\x80");
    FAIL() << "no fault";
  } catch (const run_error& error) {
    EXPECT_EQ(format_diagnostics(error.diagnostics()),
              "構文２.txt:2:3: error: invalid UTF-8: byte 0xC0 at byte offset 17 "
              "(overlong encoding); the file as a whole is in no other encoding, so most "
              "likely a piece of it, often one pasted from elsewhere, is not UTF-8: type the "
              "text at the caret again\n"
              "二行\n"
              "\u3000\u3000^\n");
  }
}

}  // namespace
}  // namespace sakubun
