// Runs the built program and checks that every diagnostic comes in the user's language with
// the same shape in Japanese as in English: file, line and column, the quoted key or text, the
// caret line, the exit status, standard output and "出力.txt". The test command runs these
// tests twice (tests/run/CMakeLists.txt): as an English user, and as a Japanese one, with
// SAKUBUN_TEST_USER_LANGUAGE=japanese and the locale variables that make Wine report a
// Japanese user interface to the tests and to the program they start; on Linux LC_ALL, which
// the program reads for the language of its messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operating_system.h"
#include "platform_text.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using sakubun::testing::as_redirected;
using sakubun::testing::as_written;
using sakubun::testing::run_result;

// The names are kept as UTF-8 strings because they serve twice: spelled out in the expected
// diagnostics, and turned into paths by named(). The phrase file and the frame file differ only by
// the full-width "２", so a half-width 2 would name another file.
const std::string word_file = "文字列.txt";
const std::string phrase_file = "構文.txt";
const std::string frame_file = "構文２.txt";
const std::string output_file = "出力.txt";

// Goes through std::u8string because a path built from char8_t is read as UTF-8 on every platform.
// Built from a plain std::string, it would be read on Windows in the process's narrow code page,
// and the Japanese names could come out wrong.
fs::path named(const std::string& utf8_name) {
  return fs::path(std::u8string(utf8_name.begin(), utf8_name.end()));
}

// One run: the inputs, and what it gives in each language.
struct language_case {
  std::string name;
  // The defaults form a working set: the frame line "P" becomes the phrase "W", whose word is "w".
  // A case therefore names only the file it is about, and std::nullopt means that the file does
  // not exist. The cases use designated initialisers, which must follow the order of declaration,
  // so moving a member here breaks them.
  std::optional<std::string> words = "W:w\n", phrases = "P:W\n", frame = "P\n";
  std::string english;   // standard error in English (its start, when `ending` is set)
  std::string japanese;  // the same in Japanese
  // When set, the text between the start above and this end is the system's own words, which
  // the program does not translate (and Wine words differently from Windows).
  std::optional<std::string> ending = std::nullopt;
  // Most cases are faults, so failure is the default; a run that only warns or gives notes has to
  // set 0.
  int status = 1;
  // In the cases that print text, this is the content of the output file plus one more line feed,
  // such as "ok\n\n" for "ok\n".
  std::string out = "";
  // The default is not "don't care": it demands that the file exists and is empty, which is how a
  // run stopped by a faulty definition leaves it.
  std::optional<std::string> output = "";  // "出力.txt" afterwards; none: no file
};

// The definition-line error for a line with `fields` fields at 0-based `position`.
std::string malformed_in_english(int fields, int position) {
  // The position counts from 0 while the prefix of the diagnostic counts lines from 1, so the case
  // for "x:y:z" on the second line passes (3, 1) and expects "構文.txt:2:4". A line without any ":"
  // has one field, hence the singular.
  return "write the line as key:alternatives, with one half-width \":\" (it has " +
         std::to_string(fields) + (fields == 1 ? " field" : " fields") +
         " separated by \":\"; line position " + std::to_string(position) + ", counted from 0)";
}
// Takes the same arguments as the English form, so that a case states the same facts in both
// languages. Japanese needs no separate singular.
std::string malformed_in_japanese(int fields, int position) {
  return "定義行は「キー:候補,候補」の形で、半角の \":\" を 1 つだけ書いてください（この行は "
         "\":\" で区切ると " +
         std::to_string(fields) + " 個の欄です。参考: 0 から数えた行の位置 " +
         std::to_string(position) + "）";
}
// Text of the note that follows the error, not of the error itself: an empty line is first
// reported as a malformed line with one field.
const std::string empty_line_in_japanese =
    "この行は空行です（スペースだけの行も含みます）。定義ファイルには 1 行に 1 つずつ定義を書く"
    "ので、空行は置けません。定義の間や最後の行のあとで Enter を 1 回多く押すと空行になります。"
    "この行を削除してください";

// Whether the test command plays a Japanese user in this run of the tests.
bool japanese_user() {
  // The variable is unset in the English run, and a string_view must not be built from a null
  // pointer, so that is tested first. Any value other than exactly "japanese" also counts as
  // English.
  const char* language = std::getenv("SAKUBUN_TEST_USER_LANGUAGE");
  return language != nullptr && std::string_view(language) == "japanese";
}

// Whether the program should speak Japanese: to a Japanese user, on either system.
bool japanese_expected() { return japanese_user(); }

// Gives each test a fresh directory, and check() does the rest: it lays out the input files, runs
// the program there and compares everything the run left behind. A test with a table of cases
// calls check() repeatedly in one directory, so each call has to clear what the previous one left.
class end_to_end_in_users_language : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = sakubun::testing::make_scratch_directory();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without a
    // directory of its own.
    ASSERT_FALSE(root_.empty());
    // The inputs and the output sit one level below root_, apart from anything placed in root_
    // itself, which run_program is also given.
    work_ = root_ / "work";
    fs::create_directory(work_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Puts one file into the state the case asks for, whatever the case before left: the old file
  // goes first, and with std::nullopt nothing replaces it. Removing a file that is not there is no
  // error.
  void put(const std::string& name, const std::optional<std::string>& bytes) {
    fs::remove(work_ / named(name));
    // Binary mode keeps the bytes exact. Text mode on Windows would write "\r\n" for "\n" and
    // shift the byte offsets that the diagnostics are expected to name. The stream is a temporary,
    // so the file is closed at the end of this statement, before the program starts.
    if (bytes) std::ofstream(work_ / named(name), std::ios::binary) << *bytes;
  }

  // Runs one case in the language of this run of the tests only; the other language's text is
  // checked when the test command runs the tests again. The expectations do not stop at the first
  // mismatch, so one failure shows all that differs.
  void check(const language_case& c) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(japanese_user() ? "as a Japanese user" : "as an English user");
    put(word_file, c.words);
    put(phrase_file, c.phrases);
    put(frame_file, c.frame);
    // Without this, the output of the previous case could pass for the output of this one.
    put(output_file, std::nullopt);
    const run_result result = sakubun::testing::run_program(
        sakubun::testing::built_program(), {}, work_, root_, sakubun::testing::echo_target::file);
    // The conversions are applied to the expected text, as_redirected for the two streams and
    // as_written for the output file; what the program really wrote is compared untouched.
    const std::string expected = as_redirected(japanese_expected() ? c.japanese : c.english);
    if (c.ending) {
      // Only the two ends are compared, so the system's wording in between is free. EXPECT_TRUE
      // would report no more than "false", hence the streamed text.
      EXPECT_TRUE(result.err.starts_with(expected) &&
                  result.err.ends_with(as_redirected(*c.ending)))
          << result.err;
    } else {
      EXPECT_EQ(result.err, expected);
    }
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, as_redirected(c.out));
    const fs::path output = work_ / named(output_file);
    // Needed besides the comparison of contents: a missing file reads as an empty string and would
    // match an expected "".
    EXPECT_EQ(fs::exists(output), c.output.has_value());
    if (c.output) {
      std::ifstream in(output, std::ios::binary);
      // Stream-buffer iterators take every byte as it is, where formatted reading would skip white
      // space.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), as_written(*c.output));
    }
  }

  fs::path root_;
  fs::path work_;
};

TEST_F(end_to_end_in_users_language,
       a_failed_open_is_in_the_users_language_with_the_systems_reason) {
  // This message quotes the path below the scratch directory, not the bare file name as the line
  // diagnostics do, so the expected text has to be put together at run time.
  const std::string path = sakubun::os::display_path(work_ / named(frame_file));
  // The missing frame also has to leave no output file, unlike the faults in definitions, which
  // leave an empty one.
  check({.name = "frame missing",
         .frame = std::nullopt,
         .english = "sakubun: error: cannot open \"" + path + "\": ",
         .japanese = "sakubun: エラー: \"" + path + "\" を開けません: ",
         .ending = "\n",
         .output = std::nullopt});
}

// Covers what is found before any text is made: bytes that are not UTF-8, and lines that do not
// split into a key and its alternatives. Status, standard output and output file stay at their
// defaults in all these cases.
TEST_F(end_to_end_in_users_language, faults_in_reading_and_in_definition_lines) {
  // Offsets count bytes and columns count characters. "P:a\n" is 4 bytes, so the bad byte after it
  // is at offset 4 but at 2:1. "【花】：桜、向日葵" has 9 characters and no ":", so the caret stands at
  // column 10, just past the end. The padding before a caret uses U+3000 under a wide character
  // and a space under a narrow one. The UTF-16 case passes its length, 8, because a string built
  // from the bare literal would end at the first zero byte.
  const language_case cases[] = {
      {.name = "invalid UTF-8 in the phrase file, which also reads as Shift_JIS",
       .phrases = "P:a\n\xE3\x81:b\n",
       .english = "構文.txt:2:1: error: invalid UTF-8: byte 0xE3 at byte offset 4 (truncated "
                  "sequence)\n\n^\n"
                  "構文.txt:2:1: note: the whole file reads as Shift_JIS (code page 932, \"ANSI\" "
                  "in Notepad on Japanese Windows), this line as below; save the file as UTF-8\n"
                  "縺:b\n^\n",
       .japanese = "構文.txt:2:1: エラー: UTF-8 として読めないバイトがあります: バイト位置 4 "
                   "のバイト 0xE3（バイト列が途中で切れています）\n\n^\n"
                   "構文.txt:2:1: 注記: ファイルが Shift_JIS（メモ帳の「ANSI」、コードページ "
                   "932）で保存されているようです。Shift_JIS として読むと、この行は下のとおり"
                   "です。メモ帳の「名前を付けて保存」で、文字コードを「UTF-8」にして保存し直して"
                   "ください\n"
                   "縺:b\n^\n"},
      // 【色】:赤,青 as Notepad on Japanese Windows saves it ("ANSI", code page 932).
      {.name = "a word file in Shift_JIS",
       .words = "\x81\x79\x90\x46\x81\x7A:\x90\xD4,\x90\xC2\r\n",
       .english = "文字列.txt:1:1: error: invalid UTF-8: byte 0x81 at byte offset 0 (stray "
                  "continuation byte)\n\n^\n"
                  "文字列.txt:1:1: note: the whole file reads as Shift_JIS (code page 932, "
                  "\"ANSI\" in Notepad on Japanese Windows), this line as below; save the file "
                  "as UTF-8\n【色】:赤,青\n^\n",
       .japanese = "文字列.txt:1:1: エラー: UTF-8 として読めないバイトがあります: バイト位置 0 "
                   "のバイト 0x81（先頭バイトのない継続バイトです）\n\n^\n"
                   "文字列.txt:1:1: 注記: ファイルが Shift_JIS（メモ帳の「ANSI」、コードページ "
                   "932）で保存されているようです。Shift_JIS として読むと、この行は下のとおり"
                   "です。メモ帳の「名前を付けて保存」で、文字コードを「UTF-8」にして保存し直して"
                   "ください\n【色】:赤,青\n^\n"},
      {.name = "a phrase file in UTF-16",
       .phrases = std::string("\xFF\xFEP\0:\0W\0", 8),
       .english = "構文.txt:1:1: error: invalid UTF-8: byte 0xFF at byte offset 0 (byte that "
                  "UTF-8 never uses)\n\n^\n"
                  "構文.txt: note: the file starts with FF FE, the byte-order mark of UTF-16 "
                  "little-endian: it was saved as UTF-16 (\"Unicode\" or \"UTF-16 LE\" in "
                  "Notepad); save it as UTF-8\n",
       .japanese = "構文.txt:1:1: エラー: UTF-8 として読めないバイトがあります: バイト位置 0 "
                   "のバイト 0xFF（UTF-8 では使われないバイトです）\n\n^\n"
                   "構文.txt: 注記: ファイルが UTF-16 で保存されています（メモ帳の「UTF-16 LE」、"
                   "古いメモ帳の「Unicode」。先頭が BOM の FF FE です）。メモ帳の「名前を付けて"
                   "保存」で、文字コードを「UTF-8」にして保存し直してください\n"},
      {.name = "invalid UTF-8 in a frame that no other encoding reads either",
       .frame = "P\n\xFF\n",
       .english = "構文２.txt:2:1: error: invalid UTF-8: byte 0xFF at byte offset 2 (byte that "
                  "UTF-8 never uses); the file as a whole is in no other encoding, so most "
                  "likely a piece of it, often one pasted from elsewhere, is not UTF-8: type the "
                  "text at the caret again\n\n^\n",
       .japanese = "構文２.txt:2:1: エラー: UTF-8 として読めないバイトがあります: バイト位置 2 "
                   "のバイト 0xFF（UTF-8 では使われないバイトです）。ファイル全体が別の文字コード"
                   "というわけではないので、ほかから貼り付けた部分などが UTF-8 になっていないと"
                   "考えられます。^ の位置の文字を入力し直してください\n\n^\n"},
      {.name = "a phrase line with three fields",
       .phrases = "P:W\nx:y:z\n",
       .english = "構文.txt:2:4: error: " + malformed_in_english(3, 1) + "\nx:y:z\n   ^\n",
       .japanese = "構文.txt:2:4: エラー: " + malformed_in_japanese(3, 1) + "\nx:y:z\n   ^\n"},
      {.name = "a word file ending with an empty line",
       .words = "W:w\n\n",
       .english = "文字列.txt:2:1: error: " + malformed_in_english(1, 1) +
                  "\n\n^\n文字列.txt:2:1: note: this line is empty (or holds only spaces): each "
                  "line of a definition file holds one definition, so an empty line, such as "
                  "one Enter too many between definitions or after the last one, is not "
                  "allowed. Delete the line\n\n^\n",
       .japanese = "文字列.txt:2:1: エラー: " + malformed_in_japanese(1, 1) +
                   "\n\n^\n文字列.txt:2:1: 注記: " + empty_line_in_japanese + "\n\n^\n"},
      // Japanese input types "：" for ":": a note names it and how to type the right one.
      {.name = "a word line whose only colon is full-width",
       .words = "【花】：桜、向日葵\n",
       .english = "文字列.txt:1:10: error: " + malformed_in_english(1, 0) +
                  "\n【花】：桜、向日葵\n"
                  "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000^\n"
                  "文字列.txt:1:4: note: the line holds the full-width colon \"：\" (U+FF1A), "
                  "which Japanese input types, and no half-width \":\", which is what "
                  "separates a key from its alternatives: turn Japanese input off (the 半角/全角 "
                  "key) and type \":\"\n【花】：桜、向日葵\n\u3000\u3000\u3000^\n",
       .japanese = "文字列.txt:1:10: エラー: " + malformed_in_japanese(1, 0) +
                   "\n【花】：桜、向日葵\n\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000^\n"
                   "文字列.txt:1:4: 注記: この行の「：」は全角のコロン（U+FF1A）で、区切りになり"
                   "ません。日本語入力がオンのときに入力される文字です。キーと候補の間には半角の "
                   "\":\" を書きます。「半角/全角」キーで日本語入力をオフにしてから入力し直して"
                   "ください\n【花】：桜、向日葵\n\u3000\u3000\u3000^\n"},
      // A ":" anywhere on the line makes the full-width one ordinary text: no note.
      {.name = "a full-width colon beside too many half-width ones",
       .words = "a:b：c:d\n",
       .english =
           "文字列.txt:1:6: error: " + malformed_in_english(3, 0) + "\na:b：c:d\n   \u3000 ^\n",
       .japanese =
           "文字列.txt:1:6: エラー: " + malformed_in_japanese(3, 0) + "\na:b：c:d\n   \u3000 ^\n"},
  };
  // Each case rewrites all the input files, so the order of the table does not matter.
  for (const language_case& c : cases) check(c);
}

// What a bad escape tells the writer to do, in either language.
const std::string bad_escape_fix_in_english =
    "write \\\\ for a backslash itself, or use one of the escapes the guide lists";
// Shared by the case of a bad escape in a word and the one that arises only in the filled phrase.
// Four backslashes in the literal are the two that the user reads.
const std::string bad_escape_fix_in_japanese =
    "バックスラッシュそのものは \\\\ と 2 つ重ねて書きます。エスケープのつもりなら、ガイドの"
    "一覧にあるものを使ってください";

// Goes from faults seen in a definition by itself to those that show only when it is used. A fault
// in a filled phrase has no column in the file, so it is given as a line, a character within the
// expansion, and the expansion quoted in place of the line.
TEST_F(end_to_end_in_users_language, faults_in_keys_and_replacements) {
  // Makes "(x+x+)+y" run into the match limit. The "!" after the run of x keeps the key from
  // matching there, and the ways to split 30 x between the repetitions grow exponentially. The "y"
  // at the end of the line means the key's last letter does occur, so its absence cannot settle
  // the matter early.
  const std::string many_x(30, 'x');
  // The last case differs from the others in what it leaves: its first frame line, "ok", is
  // already written when the second one fails, so the status is 1 although there is text in both
  // outputs.
  const language_case cases[] = {
      {.name = "a key syntax error in a word key",
       .words = "W:w\na**:x\n",
       .english = "文字列.txt:2:3: error: in word key: multiple repeat \"*\"; keep one "
                  "repetition sign, or write \\* \\+ \\? \\{ for the sign itself\na**:x\n  ^\n",
       .japanese = "文字列.txt:2:3: エラー: 単語キーに誤りがあります: 繰り返しが重なっています"
                   "（該当箇所: \"*\"）。繰り返しの記号を 1 つにしてください。記号そのものを使う"
                   "なら \\* \\+ \\? \\{ のように前に \\ を付けます\na**:x\n  ^\n"},
      {.name = "a key syntax error in a phrase key, with more about it",
       .phrases = "P:W\n【(?-)】:y\n",
       .english = "構文.txt:2:5: error: in phrase key: bad inline flags \")\" (missing "
                  "flag); use only the flags a, i, m, s, u and x, each on or off, not both\n"
                  "【(?-)】:y\n　   ^\n",
       .japanese = "構文.txt:2:5: エラー: 構文キーに誤りがあります: キーの中のフラグに誤りが"
                   "あります（該当箇所: \")\"）。フラグがありません。使えるフラグは a、i、m、s、"
                   "u、x です。1 つのフラグを同時に有効と無効にはできません\n【(?-)】:y\n　   ^\n"},
      {.name = "a bad escape in a word",
       .words = "W:\\q\n",
       .english = "文字列.txt:1:3: error: in word 1 of key \"W\": bad escape \"\\q\"; " +
                  bad_escape_fix_in_english + "\nW:\\q\n  ^\n",
       .japanese = "文字列.txt:1:3: エラー: キー \"W\" の 1 番目の単語に誤りがあります: 使えない"
                   "エスケープです（該当箇所: \"\\q\"）。" +
                   bad_escape_fix_in_japanese + "\nW:\\q\n  ^\n"},
      {.name = "a group reference in a phrase that its key does not have",
       .phrases = "P:c\\2\n",
       .english = "構文.txt:1:4: error: in phrase 1 of key \"P\": invalid group reference "
                  "\"\\2\"; refer only to groups that the key has, numbered by their \"(\" "
                  "from 1\nP:c\\2\n   ^\n",
       .japanese = "構文.txt:1:4: エラー: キー \"P\" の 1 番目の構文に誤りがあります: グループ"
                   "参照に誤りがあります（該当箇所: \"\\2\"）。キーにあるグループだけを参照して"
                   "ください。番号は \"(\" の順に 1 から数えます\nP:c\\2\n   ^\n"},
      // "\\\\" in the word file puts one backslash into the phrase, which then reads "\q".
      {.name = "a bad escape that only the filled phrase holds",
       .words = "W:\\\\\n",
       .phrases = "P:Wq\n",
       .english = "構文.txt:1: error: in the expansion of phrase key \"P\" (phrase 1 with its "
                  "words filled in), at character 1: bad escape \"\\q\"; " +
                  bad_escape_fix_in_english + "\n\\q\n^\n",
       .japanese = "構文.txt:1: エラー: 構文キー \"P\" の展開結果（1 番目の構文に単語を埋めた"
                   "もの）の 1 文字目に誤りがあります: 使えないエスケープです（該当箇所: "
                   "\"\\q\"）。" +
                   bad_escape_fix_in_japanese + "\n\\q\n^\n"},
      {.name = "matching gives up on the second frame line",
       .words = "",
       .phrases = "(x+x+)+y:Z\n",
       .frame = "ok\n" + many_x + "!y\n",
       .english = "構文２.txt:2:1: error: matching phrase key \"(x+x+)+y\" (構文.txt:1) against "
                  "this line: matching stopped at the engine's limit (match limit exceeded); "
                  "make the key simpler: fewer repetitions inside repetitions, such as (a+)+\n" +
                  many_x + "!y\n^\n",
       .japanese = "構文２.txt:2:1: エラー: 構文キー \"(x+x+)+y\"（構文.txt:1）がこの行に一致"
                   "するかを、最後まで調べられませんでした: キーを調べる回数・深さの上限に達し"
                   "ました。超えたのは回数の上限です。キーを単純にしてください。特に (a+)+ の"
                   "ような、繰り返しの中の繰り返しを減らすと直ります\n" +
                   many_x + "!y\n^\n",
       .out = "ok\n\n",
       .output = "ok\n"},
  };
  for (const language_case& c : cases) check(c);
}

// The key in the file is U+FEFF followed by W, so the plain "W" in the phrase is not replaced and
// the text is "W" where the default files would give "w". That is no fault to the program, so the
// warning comes with status 0.
TEST_F(end_to_end_in_users_language, a_warning_after_a_run_that_succeeded) {
  check({.name = "a byte-order mark hides the first word key",
         .words = "\uFEFFW:w\n",
         .english = "文字列.txt:1:1: warning: the file starts with a byte-order mark (U+FEFF), "
                    "which is part of the key \"W\"; that key matched nothing. Save the file as "
                    "UTF-8 without a BOM.\n\uFEFFW:w\n^\n",
         .japanese = "文字列.txt:1:1: 警告: ファイルが「UTF-8 (BOM 付き)」で保存されています。"
                     "先頭の BOM（バイト順マーク、U+FEFF）がキー \"W\" の一部になり、そのキーは"
                     "どこにも一致しませんでした。メモ帳の「名前を付けて保存」で、文字コードを"
                     "「UTF-8」にして保存し直してください。\n\uFEFFW:w\n^\n",
         .status = 0,
         .out = "W\n\n",
         .output = "W\n"});
}

// One run brings up both notes, in the order of the lines in the word file. "桜、向日葵" goes in whole
// because "、" separates nothing, and its caret is at column 6, under that comma. "【鳥】" stands in
// the frame and no phrase key matches it, so it stays. Each key has a single alternative, which
// leaves only one possible text.
TEST_F(end_to_end_in_users_language, notes_on_slips_after_the_text_of_a_run_that_succeeded) {
  // The text and the exit status are those of a run without notes.
  check({.name = "a word key in the frame, and words separated by a Japanese comma",
         .words = "【花】:桜、向日葵\n【鳥】:鶯\n",
         .phrases = "〈題〉:【花】\n",
         .frame = "〈題〉【鳥】\n",
         .english =
             "文字列.txt:1:6: note: the word key \"【花】\" has a single word, \"桜、向日葵\", "
             "which holds \"、\": words are separated only by the half-width \",\". If "
             "these are meant as separate words, write \",\" between them with Japanese "
             "input off (the 半角/全角 key)\n【花】:桜、向日葵\n　　　 　^\n"
             "文字列.txt:2:1: note: the word key \"【鳥】\" stands in 構文２.txt (line 1), "
             "and words are put in only inside phrases: there it stays as written. Put it "
             "into a phrase in 構文.txt, or define it as a phrase key there\n【鳥】:鶯\n^\n",
         .japanese = "文字列.txt:1:6: 注記: 単語キー \"【花】\" の単語は \"桜、向日葵\" の 1 個"
                     "だけで、その中に \"、\" があります。単語を区切るのは半角の \",\" だけです。"
                     "別々の単語のつもりなら、「半角/全角」キーで日本語入力をオフにして、単語の間"
                     "に \",\" を書いてください\n【花】:桜、向日葵\n　　　 　^\n"
                     "文字列.txt:2:1: 注記: 単語キー \"【鳥】\" が 構文２.txt の 1 行目にあります。"
                     "単語が入るのは構文の中だけなので、枠の中のこのキーは書いたまま出力に残り"
                     "ます。構文.txt の構文の中に書くか、構文.txt で構文キーとして定義してください"
                     "\n【鳥】:鶯\n^\n",
         .status = 0,
         .out = "桜、向日葵【鳥】\n\n",
         .output = "桜、向日葵【鳥】\n"});
}

}  // namespace
