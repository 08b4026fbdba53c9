// What compose() tells as values: a fault with its notes in order, the place each points at,
// the key's definition line beside a fault met while matching that key against other text,
// and the warnings of a run that succeeded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "composition.h"
#include "diagnostic.h"

namespace sakubun {
namespace {

// The fields a front end places a diagnostic by.
struct placed {
  diagnostic_kind kind;
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;
  std::optional<source_place> related = std::nullopt;

  friend bool operator==(const placed&, const placed&) = default;
};

void PrintTo(const placed& p, std::ostream* out) {
  *out << static_cast<int>(p.kind) << ' ' << p.file << ':' << p.line << ':' << p.column;
  if (p.related)
    *out << " related " << p.related->file << ':' << p.related->line << ':' << p.related->column;
}

std::vector<placed> places_of(const diagnostic_list& faults) {
  std::vector<placed> out;
  for (const diagnostic& fault : faults) {
    out.push_back({fault.kind, fault.file, fault.line, fault.column, fault.related});
  }
  return out;
}

struct files_case {
  std::string name;
  std::string words, phrases, frame;
  std::vector<placed> expected;
};

// Runs the composition and gives what it told: the warnings, or the fault and its notes.
diagnostic_list told(const files_case& c) {
  const auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  try {
    return compose({.words = bytes(c.words), .phrases = bytes(c.phrases), .frame = bytes(c.frame)},
                   {.line = [](std::string_view) {}, .lines = [](std::string_view) {}},
                   [] { return std::uint64_t{0}; });
  } catch (const run_error& fault) {
    return fault.diagnostics();
  }
}

TEST(compose, tells_each_fault_and_note_with_its_place) {
  using enum diagnostic_kind;
  const std::string many_a(40, 'a');
  const files_case cases[] = {
      {"full-width colon: the fault, then the note at the colon",
       "【花】：桜\n",
       "P:W\n",
       "P\n",
       {{error, "文字列.txt", 1, 6}, {note, "文字列.txt", 1, 4}}},
      {"Shift_JIS: the fault, then the note with the decoded line",
       "W:w\n",
       "P:W\n\x81\x79\x90\x46\x81\x7A:x\n",
       "P\n",
       {{error, "構文.txt", 2, 1}, {note, "構文.txt", 2, 1}}},
      {"a bad key is its own place", "W:w\n", "P:W\na**:x\n", "P\n", {{error, "構文.txt", 2, 3}}},
      {"a phrase key stopped on a frame line points back at its definition",
       "",
       "P:p\n(a|aa)*c:z\n",
       "P\n" + many_a + "!c\n",
       {{error, "構文２.txt", 2, 1, source_place{"構文.txt", 2, 1}}}},
      {"a word key stopped on a phrase points back at its definition",
       "W:w\n(a|aa)*c:z\n",
       "P:<" + many_a + "!c>\n",
       "P\n",
       {{error, "構文.txt", 1, 3, source_place{"文字列.txt", 2, 1}}}},
      {"a run that succeeds tells its warnings, word file first",
       "\uFEFFW:w\n",
       "\uFEFFP:W\n",
       "P W\n",
       {{warning, "文字列.txt", 1, 1}, {warning, "構文.txt", 1, 1}}},
      {"and nothing when there is nothing to tell", "W:w\n", "P:W\n", "P\n", {}},
  };
  for (const files_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(places_of(told(c)), c.expected);
  }
}

}  // namespace
}  // namespace sakubun
