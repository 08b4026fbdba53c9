// The check's JSON read by a strict parser (RFC 8259, nothing more: no infinity, no NaN, no
// leading zero or plus sign, no trailing comma), with every kind of number the writer writes at
// its extremes.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "composition.h"

namespace sakubun::web {
namespace {

// Reads one JSON text, strictly; keeps the numbers and strings it met.
class strict_json {
 public:
  explicit strict_json(std::string_view text) : text_(text) {}

  // Accepts one value with white space around it. The final comparison refuses anything left over,
  // such as a second value; after a refusal at_ shows roughly where reading stopped.
  bool valid() {
    space();
    if (!value()) return false;
    space();
    return at_ == text_.size();
  }
  // Strings are kept as written, with escapes not decoded, and member names are among them because
  // they are read by string() too.
  std::vector<std::string> numbers, strings;
  std::size_t at_ = 0;

 private:
  // Chooses a reader by the first byte. Each reader starts at at_ and, when it returns true,
  // leaves at_ just past what it read. "inf" falls through to number(), which finds no digit;
  // "nan" goes to word("null") and does not match.
  bool value() {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return members('}', true);
      case '[':
        return members(']', false);
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }
  // Reads an object or an array, at_ being on its opening bracket; named asks for a name and colon
  // before each value. An empty container ends at once, but after a comma another element must
  // follow: in "[1,]" value() meets "]" and fails as a number.
  bool members(char end, bool named) {
    ++at_;
    space();
    if (peek() == end) return ++at_, true;
    for (;;) {
      if (named) {
        // string() steps over its first byte without looking at it, so the quote must be checked
        // here.
        if (peek() != '"' || !string()) return false;
        space();
        if (peek() != ':') return false;
        ++at_;
        space();
      }
      if (!value()) return false;
      space();
      if (peek() == end) return ++at_, true;
      if (peek() != ',') return false;
      ++at_;
      space();
    }
  }
  bool string() {
    const std::size_t start = ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      const auto c = static_cast<unsigned char>(text_[at_]);
      // Control characters must be escaped inside a string. The cast above keeps UTF-8 bytes from
      // 0x80 up from counting as negative where char is signed.
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (at_ >= text_.size()) return false;
        if (text_[at_] == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (at_ + i >= text_.size() ||
                !std::isxdigit(static_cast<unsigned char>(text_[at_ + i])))
              return false;
          }
          at_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(text_[at_]) == std::string_view::npos) {
          return false;
        }
      }
      ++at_;
    }
    // The text ended before a closing quote.
    if (at_ >= text_.size()) return false;
    strings.emplace_back(text_.substr(start, at_ - start));
    ++at_;
    return true;
  }
  bool number() {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    // A leading zero is the whole integer part. Of "01" this reads "0", and members() then finds
    // "1" where a comma or the closing bracket must be.
    if (peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!digits()) return false;
    }
    numbers.emplace_back(text_.substr(start, at_ - start));
    return true;
  }
  bool digits() {
    const std::size_t start = at_;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
    // At least one digit is required, which is what refuses "1." and "1e".
    return at_ > start;
  }
  bool word(std::string_view expected) {
    if (text_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  void space() {
    while (at_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
      ++at_;
  }
  // The NUL returned at the end matches no token and is no digit, so callers can compare without a
  // bounds check.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // A view, so the text must outlive the parser; numbers and strings hold copies.
  std::string_view text_;
};

// Tests the parser itself, since the coverage test below can be no stricter than it.
TEST(strict_json, refuses_what_json_has_no_place_for) {
  for (const std::string_view bad :
       {R"({"texts":inf})", R"({"texts":nan})", R"({"a":01})", R"({"a":+1})", R"([1,])",
        R"({"a":1.})", R"({"a":1e})", "{\"a\":\"\x01\"}"}) {
    EXPECT_FALSE(strict_json(bad).valid()) << bad;
  }
  EXPECT_TRUE(strict_json(R"({"a":[0,-1.5e+3,"x\"\u00e9"],"b":null})").valid());
}

// Builds the number by repeated multiplication, so large values pass through text_count's own
// arithmetic; n = 0 gives 1.
analysis::text_count power_of_ten(int n) {
  analysis::text_count count = 1;
  for (int i = 0; i < n; ++i) count *= 10;
  return count;
}

TEST(coverage_json, every_number_it_writes_is_read_by_a_strict_parser) {
  constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
  struct count_case {
    analysis::text_count texts;
    std::string written;
  };
  const std::vector<count_case> counts = {
      {0, "0"},
      {1, "1"},
      {analysis::text_count(9007199254740993),
       "9007199254740993"},                              // 2^53 + 1, past a double's units
      {power_of_ten(309), "1" + std::string(309, '0')},  // past the largest double
      {power_of_ten(1500), "10^1500"},
  };
  for (const count_case& c : counts) {
    SCOPED_TRACE(c.written.substr(0, 20));
    analysis::coverage coverage;
    coverage.compositions = most;
    coverage.fault = "途中で止まりました";
    analysis::definition_use use;
    use.file = word_file_name;
    use.line = 1;
    use.key = "【色】";
    use.compositions_matched = most;
    use.matches = most;
    use.alternatives = {{most, most}, {0, 0}};
    use.replaced_by_line = most;
    coverage.definitions = {use};
    // The list above already holds its own copy, so one definition is written with
    // replaced_by_line and one without.
    use.replaced_by_line.reset();
    coverage.definitions.push_back(use);
    coverage.variety.texts = c.texts;
    coverage.variety.largest = {{most, "〈句〉", c.texts}};
    diagnostic note;
    note.file = "構文.txt";
    note.line = most;
    note.column = most;
    note.caret = most;
    note.kind = diagnostic_kind::note;
    note.message = "注";
    coverage.notes.push_back(note);

    const std::vector<std::string_view> lines = {"【色】:赤,青"};
    const std::string json = coverage_json(coverage, lines, lines);
    strict_json parser(json);
    ASSERT_TRUE(parser.valid()) << "stops at " << parser.at_ << ": " << json.substr(0, 300);
    // Whole numbers only, the largest a count can be among them.
    for (const std::string& number : parser.numbers) {
      // Counts of texts are written as JSON strings and do not come through here, so "10^1500"
      // does not break the digits-only rule.
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    }
    // With a 64-bit size_t this is 18446744073709551615; passed through a double it would become
    // 18446744073709551616 and not be found.
    EXPECT_NE(std::find(parser.numbers.begin(), parser.numbers.end(), std::to_string(most)),
              parser.numbers.end());
    // The expected flag is taken from the count itself: this checks that the writer passes it on,
    // not which sizes are exact.
    EXPECT_NE(json.find("\"texts\":\"" + c.written +
                        "\",\"exact\":" + (c.texts.exact() ? "true" : "false")),
              std::string::npos);
  }
}

}  // namespace
}  // namespace sakubun::web
