// Runs the built program in a fresh directory and checks standard output, standard error,
// the exit status and the bytes of "出力.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "operating_system.h"
#include "platform_text.h"
#include "program_runner.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using sakubun::testing::as_redirected;
using sakubun::testing::as_written;
using sakubun::testing::echo_target;
using sakubun::testing::run_result;
namespace os = sakubun::os;

// The system's errors that the runs below meet, and its words for them.
#ifdef _WIN32
constexpr os::error_number no_such_file = ERROR_FILE_NOT_FOUND;
constexpr os::error_number is_a_directory = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
// Windows reports a write to a pipe whose reader has gone with this code, where POSIX systems use
// EPIPE.
constexpr os::error_number pipe_closed = ERROR_NO_DATA;
constexpr os::error_number no_standard_output = ERROR_INVALID_HANDLE;
#else
constexpr os::error_number no_such_file = ENOENT;
constexpr os::error_number is_a_directory = EISDIR;
constexpr os::error_number pipe_closed = EPIPE;
constexpr os::error_number no_standard_output = EBADF;
#endif

// The program finds its files by exactly these names, so they also appear word for word in the
// expected diagnostics. The digit in `frame_file` is the full-width "２"; typing a half-width "2"
// here would break the runs and defeat the near-name test.
const std::string word_file = "文字列.txt";
const std::string phrase_file = "構文.txt";
const std::string frame_file = "構文２.txt";
const std::string output_file = "出力.txt";

// Goes through char8_t because a path built from plain char is read in the platform's narrow
// encoding, which on Windows need not be UTF-8 and would garble the Japanese names.
fs::path named(const std::string& utf8_name) {
  return fs::path(std::u8string(utf8_name.begin(), utf8_name.end()));
}

// Binary mode keeps CR LF visible to the comparisons. A file that cannot be opened yields an empty
// string, just as an empty file does, so a test that must tell the two apart also has to call
// exists().
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in place before a program is started. A failed write goes
// unreported.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The diagnostic for a file the system could not open, as the program words it.
std::string cannot(const std::string& what, const fs::path& path, os::error_number error) {
  // The system's own words come from os::describe_error because they differ between platforms. The
  // text ends in a plain LF; callers pass it through as_redirected before comparing it with
  // captured output.
  return "sakubun: error: " + what + " \"" + os::display_path(path) +
         "\": " + os::describe_error(error) + "\n";
}

// The diagnostic for an input file that is not in `folder`, and the note on where the program
// looked for it.
std::string missing_input(const fs::path& folder, const std::string& name) {
  // Two diagnostics in a row: the error gives the full path and the system's reason, the note
  // gives the folder and the bare name.
  return cannot("cannot open", folder / named(name), no_such_file) +
         "sakubun: note: the program looks for its files in the folder it was started in, " +
         os::display_path(folder) + ", and no file there is named \"" + name +
         "\". Put the file there, or start the program in the folder that holds its files\n";
}

// Gives each test a scratch tree of its own. A test writes the inputs into work_, starts the
// program there with run(), then checks the result and the output file. Files stay in place
// between runs of one test, so a test that loops over cases must overwrite or remove what the
// previous round left.
class end_to_end : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = sakubun::testing::make_scratch_directory();
    // A fatal failure in SetUp keeps the test body from running, so without a scratch directory
    // nothing is written to relative paths. TearDown still runs, and with an empty root_ it has
    // nothing to remove.
    ASSERT_FALSE(root_.empty());
    work_ = root_ / "work";
    fs::create_directory(work_);
  }
  // Removes work_ too, along with anything a test placed beside it, such as the "bin" folder.
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& bytes) {
    write_file(work_ / named(name), bytes);
  }
  std::string read(const std::string& name) { return contents(work_ / named(name)); }
  bool exists(const std::string& name) {
    // symlink_status looks at the link itself, so a symbolic link counts as present even when its
    // target is gone.
    return fs::exists(fs::symlink_status(work_ / named(name)));
  }

  // Creates or replaces all three inputs but leaves an output file from an earlier run alone. An
  // empty string makes an empty file, which the program accepts; a missing file is a different
  // case and has to be arranged separately.
  void write_inputs(const std::string& words, const std::string& phrases,
                    const std::string& frame) {
    write(word_file, words);
    write(phrase_file, phrases);
    write(frame_file, frame);
  }

  // The program is started in work_, which is where it looks for its files, whichever folder the
  // executable itself lies in.
  run_result run(const std::vector<std::string>& arguments = {},
                 echo_target target = echo_target::file,
                 const fs::path& executable = sakubun::testing::built_program()) {
    return sakubun::testing::run_program(executable, arguments, work_, root_, target);
  }

  // Owns the whole tree; work_ lies one level below it, so a test can put other folders next to
  // the one the program runs in.
  fs::path root_;
  fs::path work_;
};

// Two phrases with two words each: four possible texts, the same at both places.
TEST_F(end_to_end, composes_the_frame_and_echoes_each_line_with_one_more_lf) {
  write_inputs("【色】:赤,青\n", "〈文〉:【色】い花が咲いた,【色】い鳥が鳴いた\n",
               "今日は〈文〉。明日も〈文〉。\n終わり");
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> sentences = {"赤い花が咲いた", "青い花が咲いた", "赤い鳥が鳴いた",
                                              "青い鳥が鳴いた"};
  // The draw is random, so the test accepts one of the four sentences: 2 phrases times 2 words.
  // Both places in the line must show the same sentence, and the echo must agree with the sentence
  // found in the file.
  bool matched = false;
  for (const std::string& s : sentences) {
    if (read(output_file) == as_written("今日は" + s + "。明日も" + s + "。\n終わり")) {
      matched = true;
      // The first line ends in LF and gains a second one in the echo. "終わり" has no ending in the
      // file and gets just the echo's LF.
      EXPECT_EQ(result.out, as_redirected("今日は" + s + "。明日も" + s + "。\n\n終わり\n"));
    }
  }
  EXPECT_TRUE(matched) << read(output_file);
}

// Lines where no key occurs are passed on many at a time, in stretches longer and shorter
// than one write; they must come out in order with the rewritten lines between them, and a
// fault after them must name its own line.
TEST_F(end_to_end, long_stretches_without_keys_keep_their_place_and_line_numbers) {
  std::string stretch;
  // Comes to 78,890 bytes, and no line contains a "P", so the phrase key matches nothing in it.
  for (int i = 0; i < 8000; ++i) stretch += "line " + std::to_string(i) + "\n";
  // Mixes a long stretch, a rewritten line, a stretch of one line, a line with two matches,
  // another long stretch and a last line without an ending.
  const std::string frame = stretch + "P\n" + "line\nP P\n" + stretch + "P";
  write_inputs("W:w\n", "P:<W>\n", frame);
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string output = stretch + "<w>\n" + "line\n<w> <w>\n" + stretch + "<w>";
  EXPECT_EQ(read(output_file), as_written(output));
  std::string echo;
  for (std::size_t start = 0; start < output.size();) {
    // Finds the position just past the line's LF. On a last line without one, find gives npos and
    // the minimum falls back to the last character: for "a\nb" the ends are 2 and then 3. The loop
    // condition keeps empty text out, so size() - 1 cannot wrap around.
    const std::size_t end = std::min(output.find('\n', start), output.size() - 1) + 1;
    echo += output.substr(start, end - start) + "\n";
    start = end;
  }
  EXPECT_EQ(result.out, as_redirected(echo));

  write_inputs("", "y(x+x+)+y:Z\n", stretch + "y" + std::string(30, 'x') + "!y\n");
  const run_result fault = run();
  EXPECT_EQ(fault.status, 1);
  // Compares just the place in front of the message. If the text held no ": error", find would
  // give npos and the whole of it would be compared, so the check would still fail.
  EXPECT_EQ(fault.err.substr(0, fault.err.find(": error")), "構文２.txt:8001:1");
  // The lines passed on before the fault must all have reached the file, and nothing of the faulty
  // line.
  EXPECT_EQ(read(output_file), as_written(stretch));
}

// Files of megabytes are read another way than small ones (into huge pages, or mapped as a
// private copy): CR LF line endings must still become the platform's, in the frame and in
// the definitions, with every line in its place.
TEST_F(end_to_end, files_of_megabytes_come_out_as_small_ones_do) {
  std::string words = "W:w\r\n";
  // These keys match nothing in the phrase; they bring the word file to nearly a million bytes.
  // The frame below comes to about five million.
  for (int i = 0; i < 100000; ++i) words += "k" + std::to_string(i) + ":v\r\n";
  std::string stretch;
  for (int i = 0; i < 200000; ++i) stretch += "line " + std::to_string(i) + "\r\n";
  write_inputs(words, "P:<W>\r\n", stretch + "P P\r\n" + stretch + "P");
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::string lines = stretch;
  // Leaves LF alone as the line ending, the form as_written turns into the platform's.
  std::erase(lines, '\r');
  const std::string output = lines + "<w> <w>\n" + lines + "<w>";
  // Compares inside EXPECT_TRUE so that a failure prints a short message and not megabytes of
  // text.
  EXPECT_TRUE(read(output_file) == as_written(output)) << "the output differs";
}

TEST_F(end_to_end, draws_anew_at_every_start) {
  // Forty words: forty runs that all draw the same word would mean a fixed seed.
  std::string words = "W:";
  // Builds "W:0,1,2" and so on up to 39, with no comma before the first word.
  for (int i = 0; i < 40; ++i) words += (i == 0 ? "" : ",") + std::to_string(i);
  write_inputs(words + "\n", "P:W\n", "P\n");
  std::string first;
  bool differed = false;
  // Stops at the first run whose echo differs from that of the first one. The first round compares
  // a run with itself and so can never end the loop.
  for (int i = 0; i < 40 && !differed; ++i) {
    const run_result result = run();
    ASSERT_EQ(result.status, 0);
    if (i == 0) first = result.out;
    differed = result.out != first;
  }
  EXPECT_TRUE(differed);
}

TEST_F(end_to_end, arguments_change_nothing) {
  write_inputs("W:w\n", "P:p W\n", "P\n");
  // Something like an option, a file name and a request for help: the run must still read the
  // usual files and print the usual text.
  const run_result result = run({"--seed", "1", "other.txt", "-h"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, as_redirected("p w\n\n"));
  EXPECT_EQ(read(output_file), as_written("p w\n"));
}

TEST_F(end_to_end, files_are_looked_up_in_the_current_directory_only) {
  // A copy of the program with its own data files beside it.
  const fs::path bin = root_ / "bin";
  fs::create_directory(bin);
  const fs::path copy = bin / sakubun::testing::built_program().filename();
  fs::copy_file(sakubun::testing::built_program(), copy);
  // The copy must be executable whatever permissions it arrived with.
  fs::permissions(copy, fs::perms::owner_all);
  // The words "beside" and "here" tell which folder's word file a run has used.
  write_file(bin / named(word_file), "W:beside\n");
  write_file(bin / named(phrase_file), "P:W\n");
  write_file(bin / named(frame_file), "P\n");

  write_inputs("W:here\n", "P:W\n", "P\n");
  run_result result = run({}, echo_target::file, copy);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read(output_file), as_written("here\n"));
  EXPECT_FALSE(fs::exists(bin / named(output_file)));

  // The word file next to the executable is still there. The run must fail all the same, which
  // shows that the program does not fall back to its own folder.
  fs::remove(work_ / named(word_file));
  result = run({}, echo_target::file, copy);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, as_redirected(missing_input(work_, word_file)));
}

TEST_F(end_to_end, a_missing_file_under_a_near_name_is_named_in_a_note) {
  // `wanted` is the name the program opens, `written` the name the file has in the folder instead.
  struct near_case {
    std::string wanted;
    std::string written;
  };
  // Covers a half-width digit for a full-width one, a doubled extension, another letter case, and
  // a character that looks the same but has another code point.
  const near_case cases[] = {
      {frame_file, "構文2.txt"},
      {word_file, "文字列.txt.txt"},
#ifndef _WIN32
      // Windows opens a name in another case as the same file.
      {frame_file, "構文２.TXT"},
#endif
      {word_file, "文字\uF99C.txt"},  // 列 as a compatibility ideograph
  };
  for (const near_case& c : cases) {
    SCOPED_TRACE(c.written);
    // Writes the full set again in each round, so that after the rename exactly one expected file
    // is missing.
    write_inputs("W:w\n", "P:W\n", "P\n");
    fs::rename(work_ / named(c.wanted), work_ / named(c.written));
    const run_result result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              as_redirected(cannot("cannot open", work_ / named(c.wanted), no_such_file) +
                            "sakubun: note: the folder " + os::display_path(work_) + " holds \"" +
                            c.written + "\", a name near \"" + c.wanted +
                            "\" but not the same: the program opens only a file named exactly \"" +
                            c.wanted + "\". Rename the file to \"" + c.wanted +
                            "\" (full-width and half-width digits and letters, and one "
                            "character written in two Unicode forms, look alike in a console, "
                            "and Explorer may hide a second \".txt\")\n"));
    EXPECT_EQ(result.out, "");
    // write_inputs would not replace this file, and a leftover such as "構文2.txt" would be a second
    // near name when the same input is missing again in a later round.
    fs::remove(work_ / named(c.written));
  }
}

struct reading_case {
  // Shown by SCOPED_TRACE when a check fails, to tell which row it was.
  std::string name;
  std::string words, phrases, frame;
  // `out` is the echo and `output` the file, both spelled with LF; as_redirected and as_written
  // adapt them to the platform when they are compared.
  std::string out, output;
};

TEST_F(end_to_end, reads_line_endings_and_writes_lf) {
  // The line count shows in the echo, which adds one LF per line. "P\rP\r" is two lines and gives
  // "w\n\nw\n\n", so a lone CR ends a line. Vertical tab, form feed, U+2028 and U+0085 do not:
  // that row gains a single LF. An emptied last line adds nothing to the file but still gets its
  // LF in the echo, while an empty frame has no line at all and echoes nothing.
  const reading_case cases[] = {
      {"cr lf everywhere", "W:w\r\n", "P:<W>\r\n", "a P\r\nb\r\n", "a <w>\n\nb\n\n", "a <w>\nb\n"},
      {"lone cr", "W:w\r", "P:W\r", "P\rP\r", "w\n\nw\n\n", "w\nw\n"},
      {"last line without ending", "W:w", "P:W", "x\nP", "x\n\nw\n", "x\nw"},
      {"last line without ending, emptied", "", "P:", "x\nP", "x\n\n\n", "x\n"},
      {"byte-order mark of the frame passes through", "W:w\n", "P:W\n", "\uFEFFP\n", "\uFEFFw\n\n",
       "\uFEFFw\n"},
      {"empty frame file", "W:w\n", "P:W\n", "", "", ""},
      {"empty definition files", "", "", "P W\n", "P W\n\n", "P W\n"},
      {"empty word alternative", "W:\n", "P:[W]\n", "P\n", "[]\n\n", "[]\n"},
      {"other line breaks stay inside", "W:w\n", "P:W\n", "P\vP\fP\u2028P\u0085\n",
       "w\vw\fw\u2028w\u0085\n\n", "w\vw\fw\u2028w\u0085\n"},
  };
  for (const reading_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_inputs(c.words, c.phrases, c.frame);
    const run_result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, as_redirected(c.out));
    EXPECT_EQ(read(output_file), as_written(c.output));
  }
}

// One row of failures: which inputs exist and what they hold, whether an older output file
// is there, and what the run leaves behind.
struct failure_case {
  std::string name;
  // nullopt means that the file does not exist during the run; an empty string means a file with
  // no bytes.
  std::optional<std::string> words, phrases, frame;
  std::optional<std::string> old_output;  // present before the run
  std::string err;                        // the whole diagnostic, or its heading's start
  std::optional<std::string> output;      // afterwards; none: no file
  std::string err_end = "";               // if set, `err` is only the start and this is the end
  // Stays empty unless a line was echoed before the failure.
  std::string out = "";
};

TEST_F(end_to_end, every_failure_leaves_the_output_file_as_stated) {
  const std::string missing_frame = missing_input(work_, frame_file);
  const std::string many_x(30, 'x');
  const failure_case cases[] = {
      {"frame missing, older output kept", "W:w\n", "P:W\n", std::nullopt, "old", missing_frame,
       "old"},
      {"frame missing, no output created", "W:w\n", "P:W\n", std::nullopt, std::nullopt,
       missing_frame, std::nullopt},
      {"word and frame missing: the word file is opened first", std::nullopt, "P:W\n", std::nullopt,
       "old", missing_input(work_, word_file), "old"},
      {"phrase file missing", "W:w\n", std::nullopt, "P\n", std::nullopt,
       missing_input(work_, phrase_file), std::nullopt},
      {"invalid UTF-8 in the phrase file", "W:w\n", "P:a\n\xE3\x81:b\n", "P\n", "old",
       "構文.txt:2:1: error: invalid UTF-8: byte 0xE3 at byte offset 4 (truncated sequence)\n"
       "\n^\n"
       // So short a file also reads as Shift_JIS, and the note says so.
       "構文.txt:2:1: note: the whole file reads as Shift_JIS (code page 932, \"ANSI\" in "
       "Notepad on Japanese Windows), this line as below; save the file as UTF-8\n"
       "縺:b\n^\n",
       ""},
      {"invalid UTF-8 is found before a malformed line", "bad\n", "P:W\n", "\xFF", std::nullopt,
       "構文２.txt:1:1: error: invalid UTF-8: byte 0xFF at byte offset 0 "
       "(byte that UTF-8 never uses); the file as a whole is in no other encoding, so most "
       "likely a piece of it, often one pasted from elsewhere, is not UTF-8: type the text at "
       "the caret again\n\n^\n",
       ""},
      {"word file ending with an empty line", "W:w\n\n", "P:W\n", "P\n", "old",
       "文字列.txt:2:1: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 1 field separated by \":\"; line position 1, counted from 0)\n\n^\n"
       "文字列.txt:2:1: note: this line is empty (or holds only spaces): each line of a "
       "definition file holds one definition, so an empty line, such as one Enter too many "
       "between definitions or after the last one, is not allowed. Delete the line\n\n^\n",
       ""},
      {"malformed phrase line", "W:w\n", "P:W\nx:y:z\n", "P\n", std::nullopt,
       "構文.txt:2:4: error: write the line as key:alternatives, with one half-width \":\" (it "
       "has 3 fields separated by \":\"; line position 1, counted from 0)\nx:y:z\n   ^\n",
       ""},
      {"bad word key, while expanding", "W:w\na**:x\n", "P:W\n", "P\n", "old",
       "文字列.txt:2:3: error: in word key: multiple repeat", "", "\na**:x\n  ^\n"},
      {"bad word, while expanding", "W:\\q\n", "P:W\n", "P\n", "old",
       "文字列.txt:1:3: error: in word 1 of key \"W\": bad escape", "", "\nW:\\q\n  ^\n"},
      {"bad phrase key, while rewriting", "W:w\n", "P:W\na**:x\n", "P\n", "old",
       "構文.txt:2:3: error: in phrase key: multiple repeat", "", "\na**:x\n  ^\n"},
      {"bad phrase, while rewriting", "", "P:a\\q\n", "P\n", "old",
       "構文.txt:1:4: error: in phrase 1 of key \"P\": bad escape", "", "\nP:a\\q\n   ^\n"},
      // "\\\\" in the word file puts one backslash into the phrase, which then reads "\q".
      {"bad expansion, while rewriting", "W:\\\\\n", "P:Wq\n", "P\n", "old",
       "構文.txt:1: error: in the expansion of phrase key \"P\" (phrase 1 with its words filled "
       "in), at character 1: bad escape",
       "", "\n\\q\n^\n"},
      {"matching gives up on a phrase, while expanding", "(x+x+)+y:Z\n", "P:" + many_x + "!y\n",
       "P\n", "old",
       "構文.txt:1:3: error: matching word key \"(x+x+)+y\" (文字列.txt:1) against this phrase: ",
       "", "\nP:" + many_x + "!y\n  ^\n"},
      {"matching gives up on the second frame line", "", "(x+x+)+y:Z\n", "ok\n" + many_x + "!y\n",
       "old",
       "構文２.txt:2:1: error: matching phrase key \"(x+x+)+y\" (構文.txt:1) against this line: ",
       "ok\n", "\n" + many_x + "!y\n^\n", "ok\n\n"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : {word_file, phrase_file, frame_file, output_file}) {
      // Also clears the output file, since a leftover from the previous row would pass for an
      // older output or stand in for an input meant to be missing. Removing a file that is not
      // there is no error.
      fs::remove(work_ / named(name));
    }
    if (c.words) write(word_file, *c.words);
    if (c.phrases) write(phrase_file, *c.phrases);
    if (c.frame) write(frame_file, *c.frame);
    if (c.old_output) write(output_file, *c.old_output);
    const run_result result = run();
    EXPECT_EQ(result.status, 1);
    // Rows with `err_end` leave the middle of the diagnostic open: they pin its place and first
    // words and, at the end, the quoted line with its caret.
    if (c.err_end.empty()) {
      EXPECT_EQ(result.err, as_redirected(c.err));
    } else {
      EXPECT_TRUE(result.err.starts_with(as_redirected(c.err)) &&
                  result.err.ends_with(as_redirected(c.err_end)))
          << result.err;
    }
    EXPECT_EQ(result.out, as_redirected(c.out));
    // Checked apart from the contents, because read() gives an empty string for a missing file
    // too.
    EXPECT_EQ(exists(output_file), c.output.has_value());
    if (c.output) {
      EXPECT_EQ(read(output_file), as_written(*c.output));
    }
  }
}

// The bytes of `text` as UTF-16 with its byte-order mark in front.
std::string utf16_with_mark(std::u16string_view text, bool little_endian) {
  std::string bytes;
  // Goes unit by unit, so a character outside the basic plane is written as its two surrogates in
  // order. The text "P" becomes FF FE 50 00 in little-endian and FE FF 00 50 in big-endian.
  for (const char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

TEST_F(end_to_end, a_file_saved_in_another_encoding_is_named_in_a_note) {
  struct encoding_case {
    std::string name;
    // The defaults are valid inputs, so a row sets just the file it spoils and the diagnostic it
    // expects.
    std::string words = "W:w\n", phrases = "P:W\n", frame = "P\n";
    std::string err;
  };
  const std::string utf8_only = "; save the file as UTF-8\n";
  const encoding_case cases[] = {
      // 【色】:赤,青 as Windows writes it in Shift_JIS (code page 932).
      {.name = "shift_jis word file",
       .words = "\x81\x79\x90\x46\x81\x7A:\x90\xD4,\x90\xC2\r\n",
       .err = "文字列.txt:1:1: error: invalid UTF-8: byte 0x81 at byte offset 0 (stray "
              "continuation byte)\n\n^\n"
              "文字列.txt:1:1: note: the whole file reads as Shift_JIS (code page 932, \"ANSI\" "
              "in Notepad on Japanese Windows), this line as below" +
              utf8_only + "【色】:赤,青\n^\n"},
      {.name = "utf-16 little-endian phrase file",
       .phrases = utf16_with_mark(u"P:W\r\n", true),
       .err = "構文.txt:1:1: error: invalid UTF-8: byte 0xFF at byte offset 0 (byte that UTF-8 "
              "never uses)\n\n^\n"
              "構文.txt: note: the file starts with FF FE, the byte-order mark of UTF-16 "
              "little-endian: it was saved as UTF-16 (\"Unicode\" or \"UTF-16 LE\" in Notepad); "
              "save it as UTF-8\n"},
      {.name = "utf-16 big-endian word file",
       .words = utf16_with_mark(u"W:w\r\n", false),
       .err = "文字列.txt:1:1: error: invalid UTF-8: byte 0xFE at byte offset 0 (byte that UTF-8 "
              "never uses)\n\n^\n"
              "文字列.txt: note: the file starts with FE FF, the byte-order mark of UTF-16 "
              "big-endian: it was saved as UTF-16 (\"Unicode big endian\" or \"UTF-16 BE\" in "
              "Notepad); save it as UTF-8\n"},
      // A first line in ASCII, then 〈題〉 in EUC-JP.
      {.name = "euc-jp frame file, fault on its second line",
       .frame = "P\n\xA1\xD2\xC2\xEA\xA1\xD3\n",
       .err = "構文２.txt:2:1: error: invalid UTF-8: byte 0xA1 at byte offset 2 (stray "
              "continuation byte)\n\n^\n"
              "構文２.txt:2:1: note: the whole file reads as EUC-JP, this line as below" +
              utf8_only + "〈題〉\n^\n"},
  };
  for (const encoding_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_inputs(c.words, c.phrases, c.frame);
    const run_result result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, as_redirected(c.err));
    // Holds for the EUC-JP row as well, whose first line is good: the encoding of the whole frame
    // is checked before any line is rewritten or echoed.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read(output_file), "");
  }
}

TEST_F(end_to_end, a_byte_order_mark_that_hides_a_key_is_warned_about_after_the_run) {
  // `key` and `line` are given without the mark. The expected text puts U+FEFF back in front of
  // the quoted line, but shows the key without it.
  const auto warning = [](const std::string& file, const std::string& key,
                          const std::string& line) {
    return file +
           ":1:1: warning: the file starts with a byte-order mark (U+FEFF), which is part of the "
           "key \"" +
           key + "\"; that key matched nothing. Save the file as UTF-8 without a BOM.\n\uFEFF" +
           line + "\n^\n";
  };
  struct mark_case {
    std::string name;
    std::string words, phrases, frame;
    std::string out, output;
    std::string err;
  };
  // With the mark in front, the key is U+FEFF followed by "W", so a plain "W" in a phrase stays as
  // it is. Where the phrase or frame line holds the mark as well, the key matches, the mark is
  // replaced along with it, and a single match in the run is enough to drop the warning.
  const mark_case cases[] = {
      {"word key behind the mark matched nothing", "\uFEFF【色】:赤,青\n", "〈文〉:【色】い花\n",
       "〈文〉\n", "【色】い花\n\n", "【色】い花\n", warning(word_file, "【色】", "【色】:赤,青")},
      {"both definition files, word file first", "\uFEFFW:w\n", "\uFEFFP:W\n", "P W\n", "P W\n\n",
       "P W\n", warning(word_file, "W", "W:w") + warning(phrase_file, "P", "P:W")},
      // The key matches in the first phrase only: what counts is the whole run.
      {"word key behind the mark matched in one phrase of two", "\uFEFFW:w\n", "A:\uFEFFW\nB:b\n",
       "A B\n", "w b\n\n", "w b\n", ""},
      {"phrase key behind the mark matched in one frame line of two", "", "\uFEFFP:p\n",
       "\uFEFFP\nQ\n", "p\n\nQ\n\n", "p\nQ\n", ""},
  };
  for (const mark_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_inputs(c.words, c.phrases, c.frame);
    const run_result result = run();
    // The warning does not turn the run into a failure: the exit status stays 0 and the output is
    // complete.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, as_redirected(c.err));
    EXPECT_EQ(result.out, as_redirected(c.out));
    EXPECT_EQ(read(output_file), as_written(c.output));
  }
}

TEST_F(end_to_end, output_file_that_is_an_input_under_another_name_is_refused) {
  struct link_case {
    std::string name;
    std::string input;
    bool symbolic;
  };
  const link_case cases[] = {
      {"hard link to the frame file", frame_file, false},
      {"symbolic link to the word file", word_file, true},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the new link is made, since a link cannot be created under a name that is
    // still taken.
    fs::remove(work_ / named(output_file));
    write_inputs("W:w\n", "P:W\n", "P\n");
    if (c.symbolic) {
      // The target is a bare file name, which a symbolic link resolves from the folder it lies in,
      // here work_.
      if (!sakubun::testing::make_symbolic_link(named(c.input), work_ / named(output_file))) {
        // Under Wine; windows_symbolic_link_test.sh runs this case through a link made by
        // the host system instead.
        std::cout << "no symbolic links on this system: case left to the host's link\n";
        continue;
      }
    } else {
      // Both names now stand for one file with equal rank, so comparing names or resolving links
      // could not reveal that they are the same.
      fs::create_hard_link(work_ / named(c.input), work_ / named(output_file));
    }
    const run_result result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, as_redirected("出力.txt: error: is the same file as " + c.input +
                                        " (a link to it); writing it would destroy the input, so "
                                        "nothing was done\n"));
    // Compared with plain LF and without as_written, because these are the bytes the test itself
    // wrote and the program must not have touched them.
    EXPECT_EQ(read(word_file), "W:w\n");
    EXPECT_EQ(read(phrase_file), "P:W\n");
    EXPECT_EQ(read(frame_file), "P\n");
#ifndef _WIN32
    // The link must survive as well: it may not be replaced by a regular file.
    EXPECT_EQ(fs::is_symlink(work_ / named(output_file)), c.symbolic);
#endif
  }
}

TEST_F(end_to_end, output_file_that_cannot_be_created_is_left_as_it_was) {
  write_inputs("W:w\n", "P:W\n", "P\n");
  fs::create_directory(work_ / named(output_file));
  // A file inside the folder shows whether the failed attempt removed or emptied anything.
  write_file(work_ / named(output_file) / "inside", "kept");
  const run_result result = run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, as_redirected(cannot("cannot create or empty", work_ / named(output_file),
                                             is_a_directory)));
  EXPECT_EQ(contents(work_ / named(output_file) / "inside"), "kept");
}

TEST_F(end_to_end, failed_echo_is_reported_and_its_line_never_written) {
  struct echo_case {
    std::string name;
    echo_target target;
    os::error_number error;
  };
  const echo_case cases[] = {
#ifndef _WIN32
      {"full device", echo_target::full_device, ENOSPC},
#endif
      {"pipe closed by the reader", echo_target::closed_pipe, pipe_closed},
      {"standard output closed", echo_target::closed, no_standard_output},
  };
  for (const echo_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two frame lines, so a run that carried on after the first failed echo would have another
    // line to write.
    write_inputs("W:w\n", "P:W\n", "P\nP\n");
    write(output_file, "old");
    const run_result result = run({}, c.target);
    // On POSIX systems a write to a pipe without a reader raises SIGPIPE, which by default ends
    // the process. An ordinary exit status of 1 with a message requires that the program gets the
    // error back from the write instead.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, as_redirected("sakubun: error: cannot write to standard output: " +
                                        os::describe_error(c.error) + "\n"));
    // "old" is gone because the output file is emptied before the first echo, and no line follows
    // because a line goes to the file only once its echo has succeeded.
    EXPECT_EQ(read(output_file), "");
  }
}

}  // namespace
