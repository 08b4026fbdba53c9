// The slip checks as one table: files in, the notes expected out (file, line, column and a
// part of the message that names the slip), each check with a case that must not fire.
#include "slip_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "composition.h"
#include "definition_file.h"
#include "diagnostic_text.h"
#include "example_files.h"

namespace sakubun {
namespace {

struct expected_note {
  std::string_view file;
  std::size_t line;
  std::size_t column;
  std::string_view message_part;
};

struct slip_case {
  std::string name;
  std::string words;
  std::string phrases;
  std::string frame;
  std::vector<expected_note> notes;
  /// The notes after a composition of the files, where they differ: what the rewritten frame
  /// keeps, rather than what the files say.
  std::optional<std::vector<expected_note>> composed_notes = std::nullopt;
  /// Whether the files compose (a faulty key ends a composition, never the checks).
  bool composes = true;
};

[[nodiscard]] definition_table table_of(std::string_view file_name, std::string_view text) {
  return load_definition_table(file_name, line_buffer(byte_buffer(text)));
}

[[nodiscard]] std::vector<diagnostic> slips_in(const slip_case& c, const definition_table& words,
                                               const definition_table& phrases) {
  substitution_engine engine;
  return find_slips(words, phrases, c.frame, engine);
}

// Runs `side` on a thread of its own, as the console lends one.
bool on_two_threads(const std::function<void()>& side, const std::function<void()>& main) {
  std::thread second(side);
  main();
  second.join();
  return true;
}

// The notes as a composition gives them, through its checks, on the tables it loaded.
[[nodiscard]] std::vector<diagnostic> slips_after_composing(const slip_case& c,
                                                            const side_by_side& threads = {}) {
  auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  std::uint64_t state = 7;
  return compose(
      {bytes(c.words), bytes(c.phrases), bytes(c.frame)},
      {[](std::string_view) {}, [](std::string_view) {}},
      [&state] { return state = state * 6364136223846793005u + 1442695040888963407u; }, nullptr,
      threads,
      [](const composition_parts& parts) {
        return find_slips(parts.words, parts.phrases, parts.frame, parts.engine, &parts.expansions);
      });
}

void check_notes(const std::vector<diagnostic>& notes,
                 const std::vector<expected_note>& expected_notes, const definition_table& words,
                 const definition_table& phrases);

void check_case(const slip_case& c) {
  SCOPED_TRACE(c.name);
  const definition_table words = table_of(word_file_name, c.words);
  const definition_table phrases = table_of(phrase_file_name, c.phrases);
  {
    SCOPED_TRACE("from the files");
    check_notes(slips_in(c, words, phrases), c.notes, words, phrases);
  }
  if (c.composes) {
    SCOPED_TRACE("after a composition");
    check_notes(slips_after_composing(c), c.composed_notes.value_or(c.notes), words, phrases);
  }
}

void check_notes(const std::vector<diagnostic>& notes,
                 const std::vector<expected_note>& expected_notes, const definition_table& words,
                 const definition_table& phrases) {
  std::string all;
  for (const diagnostic& note : notes) all += format_diagnostic(note);
  SCOPED_TRACE("notes given:\n" + all);
  ASSERT_EQ(notes.size(), expected_notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const diagnostic& note = notes[i];
    const expected_note& expected = expected_notes[i];
    EXPECT_EQ(note.kind, diagnostic_kind::note);
    EXPECT_EQ(note.file, expected.file);
    EXPECT_EQ(note.line, expected.line);
    EXPECT_EQ(note.column, expected.column);
    EXPECT_NE(note.message.find(expected.message_part), std::string::npos);
    // The excerpt is the definition line as written, the caret under the column.
    const definition_table& table = note.file == word_file_name ? words : phrases;
    std::istringstream lines{std::string(table.source->text.view())};
    std::string line;
    for (std::size_t n = 0; n < note.line; ++n) std::getline(lines, line);
    EXPECT_EQ(note.excerpt, line);
    EXPECT_EQ(note.caret + 1, note.column);
  }
}

TEST(find_slips, notes_each_slip_and_leaves_its_near_miss_alone) {
  const std::vector<slip_case> cases = {
      {"a word key in the frame and in no phrase",
       "【花】:桜,梅\n【鳥】:鶯,燕\n",
       "〈題〉:【花】の歌\n",
       "〈題〉\n【鳥】が鳴く\n",
       {{word_file_name, 2, 1, "\"【鳥】\" stands in 構文２.txt (line 2), and words are put in"}}},
      {"a pattern key counts where the engine matches it: in the frame",
       "【(朝|夕)】:朝,夕\n",
       "〈題〉:夕暮れ\n",
       "〈題〉\n【夕】\n",
       {{word_file_name, 1, 1, "stands in 構文２.txt (line 2)"}}},
      {"a word key in the frame, though a phrase holds it too",
       "【(朝|夕)】:朝,夕\n",
       "〈題〉:【朝】の光\n",
       "〈題〉【夕】\n",
       {{word_file_name, 1, 1, "stands in 構文２.txt (line 1)"}}},
      {"a word key in the frame that a word brings into a phrase",
       "【景色】:【花】の丘\n【花】:桜\n",
       "〈題〉:【景色】\n",
       "〈題〉【花】\n",
       {{word_file_name, 2, 1, "\"【花】\" stands in 構文２.txt (line 1)"}}},
      {"a word key in no line of the frame",
       "【花】:桜\n",
       "〈題〉:【花】\n",
       "〈題〉【花\n花】\n",
       {}},
      {"a word key that a phrase key replaces on one line and not on the next",
       "【花】:桜\n",
       "【花】(?=が):椿\n",
       "【花】が咲く\n【花】を見る\n",
       {{word_file_name, 1, 1, "stands in 構文２.txt (line 1)"}},
       {{{word_file_name, 1, 1, "stands in 構文２.txt (line 2)"}}}},
      {"a word key that the phrase key written the same brings back",
       "【花】:桜\n【鳥】:【花】\n",
       "【花】:【鳥】\n",
       "【花】\n",
       {},
       {{{word_file_name, 1, 1, "\"【花】\" stands in 構文２.txt (line 1)"}}}},
      {"a word key whose end a phrase key takes away, and one a phrase key puts together",
       "【花】:桜\n【鳥】:鶯\n",
       "花】:春\n〈題〉:【鳥\n",
       "【花】\n〈題〉】\n",
       {{word_file_name, 1, 1, "\"【花】\" stands in 構文２.txt (line 1)"}},
       {{}}},
      {"a word key written as the last line, with no LF after it",
       "【花】:桜\n",
       "〈題〉:【花】\n",
       "〈題〉\n\n【花】",
       {{word_file_name, 1, 1, "\"【花】\" stands in 構文２.txt (line 3)"}}},
      {"CR LF line ends",
       "【花】:桜\r\n【鳥】:鶯\r\n",
       "〈題〉:【花】\r\n",
       "〈題〉\r\n\r\n【鳥】が鳴く\r\n",
       {{word_file_name, 2, 1, "\"【鳥】\" stands in 構文２.txt (line 3)"}}},
      {"a word key after the frame's byte order mark",
       "【花】:桜\n",
       "〈題〉:【花】\n",
       "\xEF\xBB\xBF【花】〈題〉\n",
       {{word_file_name, 1, 1, "\"【花】\" stands in 構文２.txt (line 1)"}}},
      {"a word key twice in one line, and two word keys in one line",
       "【花】:桜\n【鳥】:鶯\n【風】:南風\n",
       "〈題〉:【風】\n",
       "〈題〉\n【花】と【花】\n【鳥】【風】\n",
       {{word_file_name, 1, 1, "\"【花】\" stands in 構文２.txt (line 2)"},
        {word_file_name, 2, 1, "\"【鳥】\" stands in 構文２.txt (line 3)"},
        {word_file_name, 3, 1, "\"【風】\" stands in 構文２.txt (line 3)"}}},
      {"a faulty key leaves the other keys checked",
       "a**:x\n【鳥】:鶯\n",
       "〈題〉:春\n",
       "【鳥】\n",
       {{word_file_name, 2, 1, "\"【鳥】\" stands in 構文２.txt (line 1)"}},
       std::nullopt,
       false},

      {"one word holding Japanese commas",
       "【花】:桜、梅，菊\n",
       "〈題〉:【花】\n",
       "〈題〉\n",
       {{word_file_name, 1, 6, "has a single word, \"桜、梅，菊\", which holds \"、\""}}},
      {"two words holding Japanese commas, and a phrase holding one",
       "【花】:桜、梅,菊\n",
       "〈題〉:【花】、春\n",
       "〈題〉\n",
       {}},

      {"spaces that keep keys from matching",
       " 【花】:桜\n【鳥】 :鶯\n",
       "〈題　〉:【花】【鳥】\n",
       "〈題〉\n",
       {{word_file_name, 1, 1, "\" 【花】\" starts with a half-width space"},
        {word_file_name, 2, 4, "\"【鳥】 \" ends with a half-width space"},
        {phrase_file_name, 1, 3, "holds a full-width space (U+3000)"}}},
      {"spaces the texts hold too, and a space inside a key",
       "【花】 :桜\n【good morning】:おはよう\n",
       "〈題　〉:【花】 と【good morning】\n",
       "〈題　〉\n",
       {}},

      {"an alternative listed twice",
       "【花】:桜,梅,桜,桜\n",
       "〈題〉:【花】\n",
       "〈題〉\n",
       {{word_file_name, 1, 9, "\"桜\" stands twice in this list (alternatives 1 and 3)"}}},
      {"one alternative in two lists",
       "【花】:桜,梅\n【木】:桜,松\n",
       "〈題〉:【花】【木】\n",
       "〈題〉\n",
       {}},

      {"a key defined again in its file",
       "【花】:桜\n【鳥】:鶯\n【花】:梅\n",
       "〈題〉:【花】【鳥】\n〈題〉:【鳥】\n",
       "〈題〉\n",
       {{word_file_name, 3, 1, "\"【花】\" is defined again here, after line 1"},
        {phrase_file_name, 2, 1, "\"〈題〉\" is defined again here, after line 1"}}},
      {"a key defined a third time, after the line before",
       "【花】:桜\n【花】:梅\n【花】:菊\n",
       "〈題〉:【花】\n",
       "〈題〉\n",
       {{word_file_name, 2, 1, "\"【花】\" is defined again here, after line 1"},
        {word_file_name, 3, 1, "\"【花】\" is defined again here, after line 2"}}},
      {"one key in each definition file", "【花】:桜\n", "【花】:【花】の歌\n", "【花】\n", {}},

      {"brackets that do not pair up as the other keys' do",
       "【花】:桜\n【鳥〉:鶯\n【風]:南風\n【空:青\n",
       "〈題】:【花】【鳥〉【風]【空\n〈結び〉:終\n",
       "〈題】〈結び〉\n",
       {{word_file_name, 2, 3, "opens with \"【\" but ends with \"〉\""},
        {word_file_name, 3, 3, "opens with \"【\" but ends with \"]\""},
        {word_file_name, 4, 3, "has no \"】\" to close it"},
        {phrase_file_name, 1, 3, "opens with \"〈\" but ends with \"】\""}}},
      {"a word key opened with the phrase keys' bracket",
       "【花】:桜\n〈鳥】:鶯\n",
       "〈題〉:【花】〈鳥】\n",
       "〈題〉\n",
       {{word_file_name, 2, 1, "ends with \"】\" but opens with \"〈\""}}},
      {"a pattern key ending in its own group, its closing bracket missing",
       "【花】:桜\n【(朝|夕):朝\n",
       "〈題〉:【花】\n",
       "〈題〉\n",
       {{word_file_name, 2, 7, "has no \"】\" to close it"}}},
      {"an unclosed bracket no other key closes, and a pair closed inside",
       "【空:青\n「こんにちは」と:挨拶\n",
       "〈題〉:【空「こんにちは」と\n",
       "〈題〉\n",
       {}},
  };
  for (const slip_case& c : cases) check_case(c);
}

// Many keys over a frame of many lines: plain keys are searched for many lines at a time and
// a pattern among them line by line, and a key that a phrase key takes away where it first
// stands is looked for again, far on. The notes are the same either way, and on two threads.
TEST(find_slips, finds_each_key_where_it_is_first_kept_in_a_long_frame) {
  constexpr int key_count = 3000;
  // More than 4 MiB, which a composition rewrites on two threads where it has them.
  constexpr int line_count = 100000;
  const auto frame_with = [&](const std::string& pattern_line) {
    std::string frame;
    for (int n = 1; n <= line_count; ++n) {
      if (n == 3) {
        frame += "【語7】が咲く\n";  // 【語7】が is a phrase key: the word key goes
      } else if (n == 2000) {
        frame += "〈題〉【語1】、【語1】\n";
      } else if (n == 90000) {
        frame += "【語7】を見る\n";
      } else if (n == 4500) {
        frame += pattern_line;
      } else if (n == line_count) {
        frame += "終わり【語2999】";
      } else {
        frame += "本文の行" + std::to_string(n) + "は長くも短くもない。\n";
      }
    }
    return frame;
  };
  std::string words;
  for (int k = 0; k < key_count; ++k) words += "【語" + std::to_string(k) + "】:桜,梅\n";
  const std::string phrases = "〈題〉:【語5】の歌\n【語7】が:椿\n";
  const std::vector<expected_note> plain_notes = {
      {word_file_name, 2, 1, "\"【語1】\" stands in 構文２.txt (line 2000)"},
      {word_file_name, 8, 1, "\"【語7】\" stands in 構文２.txt (line 3)"},
      {word_file_name, 3000, 1, "\"【語2999】\" stands in 構文２.txt (line 100000)"}};
  const std::vector<expected_note> plain_composed = {
      {word_file_name, 2, 1, "\"【語1】\" stands in 構文２.txt (line 2000)"},
      {word_file_name, 8, 1, "\"【語7】\" stands in 構文２.txt (line 90000)"},
      {word_file_name, 3000, 1, "\"【語2999】\" stands in 構文２.txt (line 100000)"}};
  std::vector<expected_note> with_tenth = plain_notes;
  with_tenth.insert(with_tenth.begin() + 2,
                    {word_file_name, 11, 1, "\"【語10】\" stands in 構文２.txt (line 4500)"});
  std::vector<expected_note> with_tenth_composed = plain_composed;
  with_tenth_composed.insert(
      with_tenth_composed.begin() + 2,
      {word_file_name, 11, 1, "\"【語10】\" stands in 構文２.txt (line 4500)"});
  std::vector<expected_note> with_pattern = plain_notes;
  with_pattern.push_back(
      {word_file_name, 3001, 1, "\"【(朝|夕)】\" stands in 構文２.txt (line 4500)"});
  std::vector<expected_note> with_pattern_composed = plain_composed;
  with_pattern_composed.push_back(
      {word_file_name, 3001, 1, "\"【(朝|夕)】\" stands in 構文２.txt (line 4500)"});
  const std::vector<slip_case> cases = {
      {"plain keys", words, phrases, frame_with("【語10】\n"), with_tenth, with_tenth_composed},
      {"plain keys and a pattern", words + "【(朝|夕)】:朝\n", phrases, frame_with("【夕】\n"),
       with_pattern, with_pattern_composed},
  };
  for (const slip_case& c : cases) {
    check_case(c);
    SCOPED_TRACE(c.name + ", composed on two threads");
    const definition_table word_table = table_of(word_file_name, c.words);
    const definition_table phrase_table = table_of(phrase_file_name, c.phrases);
    check_notes(slips_after_composing(c, on_two_threads), *c.composed_notes, word_table,
                phrase_table);
  }
}

// Keys that are all patterns over a long frame: stretches of lines that hold none of the
// characters their required texts share are passed over whole, and the rest line by line.
// Each key stands in one line only: one at the frame's end, one across where 128 KiB of the
// frame end, one that requires either of two texts with nothing in common (found by the
// second). A faulty key, left out of the search, comes first in the second case, so that its
// rules are not its keys: a stretch whose keys are all noted before is passed over.
TEST(find_slips, finds_pattern_keys_in_a_long_frame_with_no_line_passed_over) {
  constexpr int line_count = 100000;
  constexpr std::size_t across = 128 * 1024 - 3;  // where 秋 stands, before 風
  std::string frame;
  std::string across_line;  // the line number of 秋風
  for (int n = 1; n < line_count; ++n) {
    std::string line = "本文の行" + std::to_string(n) + "は長くも短くもない。\n";
    if (n == 30000) {
      line = "庭に梅\n";
    } else if (n == 65000) {
      line = "【数12】\n";
    } else if (across_line.empty() && frame.size() + 2 * line.size() >= across) {
      frame += std::string(across - frame.size() - 1, 'x') + "\n";
      across_line = std::to_string(n + 1);
      line = "秋風\n";
      ++n;
    }
    frame += line;
  }
  frame += "終わり【夕】";
  ASSERT_EQ(frame.substr(across, 6), "秋風");
  const std::string words = "(梅|桃):花\n【数\\d+】:一\n(春|秋)風:風\n【(朝|夕)】:朝\n";
  const std::string phrases = "〈題〉:歌\n";
  const std::string across_note = "\"(春|秋)風\" stands in 構文２.txt (line " + across_line + ")";
  const std::vector<expected_note> notes = {
      {word_file_name, 1, 1, "\"(梅|桃)\" stands in 構文２.txt (line 30000)"},
      {word_file_name, 2, 1, "\"【数\\d+】\" stands in 構文２.txt (line 65000)"},
      {word_file_name, 3, 1, across_note},
      {word_file_name, 4, 1, "\"【(朝|夕)】\" stands in 構文２.txt (line 100000)"}};
  check_case({"patterns", words, phrases, frame, notes});
  std::vector<expected_note> after_faulty = notes;
  for (expected_note& note : after_faulty) ++note.line;
  check_case({"patterns after a faulty one", "【(壊】:壊\n" + words, phrases, frame, after_faulty,
              std::nullopt, false});
}

TEST(find_slips, finds_nothing_in_the_example) {
  check_case({"examples/flowers", example_words, example_phrases, example_frame, {}});
}

}  // namespace
}  // namespace sakubun
