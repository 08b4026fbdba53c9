#include "output_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "diagnostic.h"
#include "diagnostic_text.h"
#include "platform_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sakubun {
namespace {

#ifdef _WIN32
const os::error_number disk_full = ERROR_DISK_FULL;
#else
const os::error_number disk_full = ENOSPC;
#endif

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An echo that takes `capacity` bytes and then fails as a full disk does.
struct echo_into_string {
  std::string* text;
  std::size_t capacity = std::string::npos;

  os::error_number operator()(std::string_view data, std::size_t& written) const {
    written = std::min(data.size(), capacity - std::min(capacity, text->size()));
    text->append(data.substr(0, written));
    return written == data.size() ? 0 : disk_full;
  }
};

class output_writer_test : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("output_writer_test." + std::to_string(std::random_device()()));
    std::filesystem::create_directory(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  os::file open_file(const char* name) {
    os::opened file = os::create_or_empty(directory_ / name);
    EXPECT_EQ(file.error, 0);
    return std::move(file.handle);
  }
  std::string out() const { return contents(directory_ / "out"); }

  std::filesystem::path directory_;
};

TEST_F(output_writer_test, echo_adds_an_lf_and_the_file_gets_the_line_with_platform_endings) {
  std::string echo;
  output_writer writer(echo_into_string{&echo}, open_file("out"), "出力.txt");
  writer.write_line("一\r二\n");
  writer.write_line("");
  writer.write_line("三");
  writer.finish();
  EXPECT_EQ(echo, testing::as_written("一\r二\n\n\n三\n"));
  EXPECT_EQ(out(), testing::as_written("一\r二\n三"));
}

TEST_F(output_writer_test, batches_larger_than_one_write_keep_every_line) {
  std::string echo;
  output_writer writer(echo_into_string{&echo}, open_file("out"), "出力.txt");
  const std::string line(1000, 'x');
  std::string expected_echo;
  std::string expected_file;
  for (int i = 0; i < 300; ++i) {
    writer.write_line(line + "\n");
    expected_echo += line + "\n\n";
    expected_file += line + "\n";
  }
  writer.finish();
  EXPECT_EQ(echo, testing::as_written(expected_echo));
  EXPECT_EQ(out(), testing::as_written(expected_file));
}

TEST_F(output_writer_test, a_line_whose_echo_failed_never_reaches_the_file) {
  std::string echo;
  output_writer writer(echo_into_string{&echo, 0}, open_file("out"), "出力.txt");
  writer.write_line("a\n");
  try {
    writer.finish();
    ADD_FAILURE() << "no fault";
  } catch (const run_error& error) {
    EXPECT_EQ(
        format_diagnostics(error.diagnostics()),
        "sakubun: error: cannot write to standard output: " + os::describe_error(disk_full) + "\n");
  }
  writer.finish();  // already closed: nothing more to do, no second fault
  EXPECT_EQ(out(), "");
}

TEST_F(output_writer_test, lines_echoed_whole_before_a_failed_echo_reach_the_file) {
  std::string echo;
  // Each line is echoed as 1001 bytes (1003 with CR LF): 4 lines fit, the 5th does not.
  output_writer writer(echo_into_string{&echo, 4096}, open_file("out"), "出力.txt");
  const std::string line(999, 'x');
  for (int i = 0; i < 6; ++i) writer.write_line(line + "\n");
  EXPECT_THROW(writer.finish(), run_error);
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += line + "\n";
  EXPECT_EQ(out(), testing::as_written(expected));
}

// Untouched frame lines, given many at a time, come out as if they had been given one by one,
// in order with the lines around them, whether the stretch is queued or written through.
TEST_F(output_writer_test, a_stretch_of_lines_comes_out_as_its_lines_one_by_one) {
  std::string stretch;
  for (int i = 0; stretch.size() < 200000; ++i) stretch += "行" + std::to_string(i) + "\r\n\n";
  for (const std::string& lines :
       {std::string("a\nb\n"), std::string("a\nb"), stretch, stretch + "no line feed at the end"}) {
    SCOPED_TRACE(lines.substr(0, 20));
    std::string echo;
    output_writer writer(echo_into_string{&echo}, open_file("out"), "出力.txt");
    writer.write_line("first\n");
    writer.write_lines(lines);
    writer.write_line("last");
    writer.finish();

    std::string expected_echo = "first\n\n";
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t lf = lines.find('\n', start);
      const std::size_t end = lf == std::string::npos ? lines.size() : lf + 1;
      expected_echo += lines.substr(start, end - start) + "\n";
      start = end;
    }
    expected_echo += "last\n";
    EXPECT_EQ(echo, testing::as_written(expected_echo));
    EXPECT_EQ(out(), testing::as_written("first\n" + lines + "last"));
  }
}

// Standard output fails where the echo of a line, or of a line of a stretch queued after it,
// ends, or one byte before or after: the file gets exactly the lines whose echo went out whole.
TEST_F(output_writer_test, the_file_gets_the_lines_echoed_whole_to_the_byte) {
  const std::size_t first = 3 + 2 * os::line_ending.size();         // "一", its ending, the echo's
  const std::size_t stretch_line = 2 + 2 * os::line_ending.size();  // "ab" likewise
  struct room_case {
    std::size_t room;
    std::string file;
  };
  const room_case cases[] = {
      {first - 1, ""},
      {first, "一\n"},
      {first + 1, "一\n"},
      {first + stretch_line - 1, "一\n"},
      {first + stretch_line, "一\nab\n"},
      {first + stretch_line + 1, "一\nab\n"},
  };
  for (const room_case& c : cases) {
    SCOPED_TRACE(c.room);
    std::string echo;
    output_writer writer(echo_into_string{&echo, c.room}, open_file("out"), "出力.txt");
    writer.write_line("一\n");
    writer.write_lines("ab\ncd\n");
    EXPECT_THROW(writer.finish(), run_error);
    EXPECT_EQ(out(), testing::as_written(c.file));
  }
}

TEST_F(output_writer_test, lines_of_a_stretch_echoed_whole_before_a_failed_echo_reach_the_file) {
  // A short stretch is queued with other lines, a long one written straight through.
  for (const int count : {20, 300}) {
    SCOPED_TRACE(count);
    const std::string line(999, 'x');
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line + "\n";
    // Each line is echoed as 999 bytes and two line endings; the echo takes "一" and its line
    // ending, half the lines and a part of the next.
    const std::size_t echoed_line = 999 + 2 * os::line_ending.size();
    const std::size_t echo_capacity =
        3 + os::line_ending.size() + static_cast<std::size_t>(count / 2) * echoed_line + 500;
    std::string echo;
    output_writer writer(echo_into_string{&echo, echo_capacity}, open_file("out"), "出力.txt");
    writer.write_line("一");
    EXPECT_THROW(
        {
          writer.write_lines(lines);
          writer.finish();
        },
        run_error);
    writer.finish();
    std::string expected = "一";
    for (int i = 0; i < count / 2; ++i) expected += line + "\n";
    EXPECT_EQ(out(), testing::as_written(expected));
  }
}

}  // namespace
}  // namespace sakubun
