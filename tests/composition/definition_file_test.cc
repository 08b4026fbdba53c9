#include "definition_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic.h"
#include "diagnostic_text.h"

namespace sakubun {
namespace {

struct entry_view {
  std::string key;
  std::vector<std::string> alternatives;
  std::size_t line_index;
  friend bool operator==(const entry_view&, const entry_view&) = default;
  friend std::ostream& operator<<(std::ostream& out, const entry_view& e) {
    out << '{' << e.key << " @" << e.line_index << ':';
    for (const auto& a : e.alternatives) out << " [" << a << ']';
    return out << '}';
  }
};

std::vector<entry_view> entries_of(const definition_table& table) {
  std::vector<entry_view> out;
  for (const auto& e : table.entries) {
    out.push_back(
        {std::string(e.key), {e.alternatives.begin(), e.alternatives.end()}, e.line_index});
  }
  return out;
}

struct table_case {
  std::string name;
  std::vector<std::string> lines;
  std::vector<entry_view> entries;
};

TEST(load_definition_table, splits_lines_into_keys_and_alternatives) {
  const table_case cases[] = {
      {"empty file", {}, {}},
      {"empty alternative", {"名詞:\n"}, {{"名詞", {""}, 0}}},
      {"empty key", {":a,b\n"}, {{"", {"a", "b"}, 0}}},
      {"empty pieces count", {"k:a,,b,\n"}, {{"k", {"a", "", "b", ""}, 0}}},
      {"nothing is trimmed", {"k : a , b"}, {{"k ", {" a ", " b"}, 0}}},
      {"only the LF goes", {"k:a\t\r\v\n"}, {{"k", {"a\t\r\v"}, 0}}},
      {"key keeps its commas", {"x{1,3}:y,z\n"}, {{"x{1,3}", {"y", "z"}, 0}}},
      {"byte-order mark belongs to the key", {"\uFEFFk:v\n"}, {{"\uFEFFk", {"v"}, 0}}},
      {"later definition replaces, first place stays",
       {"k:x\n", "m:1\n", "k:y,z\n"},
       {{"k", {"y", "z"}, 2}, {"m", {"1"}, 1}}},
      {"keys compare exactly",
       {"a:1\n", "A:2\n", "a :3\n"},
       {{"a", {"1"}, 0}, {"A", {"2"}, 1}, {"a ", {"3"}, 2}}},
  };
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.name);
    const definition_table table = load_definition_table("文字列.txt", c.lines);
    EXPECT_EQ(table.file_name, "文字列.txt");
    EXPECT_EQ(entries_of(table), c.entries);
  }
}

TEST(load_definition_table, many_keys_defined_again_keep_their_first_place) {
  // Enough keys that the index of keys seen before is crowded.
  std::vector<std::string> lines;
  std::vector<entry_view> expected;
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::string key = "【語" + std::to_string(i % 7000) + "】";
    lines.push_back(key + ":" + std::to_string(i) + "," + std::to_string(i + 1) + "\n");
    const entry_view entry{key, {std::to_string(i), std::to_string(i + 1)}, i};
    if (i < 7000) {
      expected.push_back(entry);
    } else {
      expected[i % 7000] = entry;
    }
  }
  EXPECT_EQ(entries_of(load_definition_table("文字列.txt", lines)), expected);
}

struct malformed_case {
  std::string name;
  std::vector<std::string> lines;
  std::string diagnostic;
};

TEST(load_definition_table, malformed_line_names_position_and_field_count) {
  const std::string empty_line_note =
      ": note: this line is empty (or holds only spaces): each line of a definition file holds "
      "one definition, so an empty line, such as one Enter too many between definitions or "
      "after the last one, is not allowed. Delete the line\n";
  const malformed_case cases[] = {
      {"three fields",
       {"a:b:c\n"},
       "構文.txt:1:4: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 3 fields separated by \":\"; line position 0, counted from 0)\n"
       "a:b:c\n"
       "   ^\n"},
      {"no colon, after good lines",
       {"k:v\n", "m:w\n", "名詞\n"},
       "構文.txt:3:3: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 2, counted from 0)\n"
       "名詞\n"
       "\u3000\u3000^\n"},
      {"a full-width colon where the colon belongs: a note says how to type the right one",
       {"名詞：花\n"},
       "構文.txt:1:5: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 0, counted from 0)\n"
       "名詞：花\n"
       "\u3000\u3000\u3000\u3000^\n"
       "構文.txt:1:3: note: the line holds the full-width colon \"：\" (U+FF1A), which Japanese "
       "input types, and no half-width \":\", which is what separates a key from its "
       "alternatives: turn Japanese input off (the 半角/全角 key) and type \":\"\n"
       "名詞：花\n"
       "\u3000\u3000^\n"},
      {"empty line at the end",
       {"k:v\n", "\n"},
       "構文.txt:2:1: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 1, counted from 0)\n"
       "\n"
       "^\n"
       "構文.txt:2:1" +
           empty_line_note + "\n^\n"},
      {"a line of spaces between definitions",
       {"k:v\n", " \u3000\t\n", "m:w\n"},
       "構文.txt:2:4: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 1, counted from 0)\n"
       " \u3000\t\n"
       " \u3000\t^\n"
       "構文.txt:2:1" +
           empty_line_note + "\n^\n"},
      {"a line that holds a space and a letter is no empty line",
       {" x\n"},
       "構文.txt:1:3: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 0, counted from 0)\n"
       " x\n"
       "  ^\n"},
  };
  for (const malformed_case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)load_definition_table("構文.txt", c.lines);
      ADD_FAILURE() << "no fault";
    } catch (const run_error& error) {
      EXPECT_EQ(format_diagnostics(error.diagnostics()), c.diagnostic);
    }
  }
}

TEST(definition_line, puts_the_line_back_and_finds_each_alternative) {
  const definition_table table =
      load_definition_table("f", std::vector<std::string>{"【色】:赤,,青い\n"});
  const definition_entry& entry = table.entries.at(0);
  EXPECT_EQ(definition_line(entry), "【色】:赤,,青い");
  EXPECT_EQ(alternative_column(entry, 0), 4u);
  EXPECT_EQ(alternative_column(entry, 1), 6u);
  EXPECT_EQ(alternative_column(entry, 2), 7u);
}

}  // namespace
}  // namespace sakubun
