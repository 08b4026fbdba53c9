/*
 * Runs the writer against real descriptors and compares what reached the echo with what reached
 * the output file. Lines go in through write_line, and the results are read only after finish(),
 * which is also where a failed echo surfaces as a run_error. The file may hold only lines whose
 * echo went out whole, which a full device and a small pipe put to the test. Each test works in a
 * temporary directory of its own.
 */
#include "output_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "diagnostic.h"

namespace sakubun {
namespace {

// Reads bytes unchanged, so "\r" and "\n" compare exactly. A file that cannot be opened gives an
// empty string too.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class output_writer_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/output_writer_test.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  unique_fd open_file(const char* name) {
    return unique_fd(::open((directory_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  }

  std::filesystem::path directory_;
};

TEST_F(output_writer_test, echo_adds_an_lf_and_the_file_gets_the_line_exactly) {
  unique_fd echo = open_file("echo");
  output_writer writer(echo.get(), open_file("out"), "出力.txt");
  writer.write_line("一\r二\n");
  writer.write_line("");
  writer.write_line("三");
  writer.finish();
  EXPECT_EQ(contents(directory_ / "echo"), "一\r二\n\n\n三\n");
  EXPECT_EQ(contents(directory_ / "out"), "一\r二\n三");
}

TEST_F(output_writer_test, batches_larger_than_one_write_keep_every_line) {
  unique_fd echo = open_file("echo");
  output_writer writer(echo.get(), open_file("out"), "出力.txt");
  const std::string line(1000, 'x');
  std::string expected_echo;
  std::string expected_file;
  for (int i = 0; i < 300; ++i) {
    writer.write_line(line + "\n");
    expected_echo += line + "\n\n";
    expected_file += line + "\n";
  }
  writer.finish();
  EXPECT_EQ(contents(directory_ / "echo"), expected_echo);
  EXPECT_EQ(contents(directory_ / "out"), expected_file);
}

TEST_F(output_writer_test, a_line_whose_echo_failed_never_reaches_the_file) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  output_writer writer(full, open_file("out"), "出力.txt");
  // Stands outside the try block: the fault has to come from finish(), not from handing over the
  // line.
  writer.write_line("a\n");
  try {
    writer.finish();
    ADD_FAILURE() << "no fault";
  } catch (const run_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "sakubun: error: cannot write to standard output: No space left on device\n");
  }
  writer.finish();  // already closed: nothing more to do, no second fault
  ::close(full);
  EXPECT_EQ(contents(directory_ / "out"), "");
}

TEST_F(output_writer_test, lines_echoed_whole_before_a_failed_echo_reach_the_file) {
  // A pipe that holds 4096 bytes and is then closed takes the first lines and fails
  // inside a later one.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The kernel may round the size up, and a larger pipe would take more lines than the four
  // counted on below.
  ASSERT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
  // Nobody reads from the pipe, so a blocking write would wait forever once it is full; this way
  // it fails instead.
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  output_writer writer(ends[1], open_file("out"), "出力.txt");
  const std::string line(999, 'x');  // echoed as 1001 bytes: 4 lines fit, the 5th does not
  for (int i = 0; i < 6; ++i) writer.write_line(line + "\n");
  EXPECT_THROW(writer.finish(), run_error);
  ::close(ends[0]);
  ::close(ends[1]);
  std::string expected;
  // Four echoed lines take 4 * 1001 = 4004 bytes, leaving 92 for the fifth, which is therefore cut
  // short and stays out of the file, as does the sixth.
  for (int i = 0; i < 4; ++i) expected += line + "\n";
  EXPECT_EQ(contents(directory_ / "out"), expected);
}

}  // namespace
}  // namespace sakubun
