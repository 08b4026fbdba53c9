#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "operating_system.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace sakubun {
namespace {

// Text of `size` bytes in which every place differs from its neighbours, so that a piece
// read twice, skipped or read into the wrong place shows.
std::string numbered_text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + ",";
  text.resize(size);
  return text;
}

// The file is read into room made for its size and one read more; sizes about that room and
// beyond it must read whole, after what the buffer held already. A file of megabytes is read
// into room laid out for huge pages where the system has them.
TEST(read_all, reads_files_of_every_size_about_its_read_size_whole) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("read_all_test." + std::to_string(std::random_device()()));
  for (const std::size_t size : {0, 1, 65535, 65536, 65537, 200000, 5 << 20}) {
    SCOPED_TRACE(size);
    const std::string text = numbered_text(size);
    std::ofstream(path, std::ios::binary) << text;
    os::opened file = os::open_for_reading(path);
    ASSERT_EQ(file.error, 0);
    byte_buffer bytes(std::string_view("before|"));
    ASSERT_EQ(os::read_all(file.handle, bytes), 0);
    EXPECT_TRUE(bytes.view() == "before|" + text);
  }
  std::filesystem::remove(path);
}

#ifndef _WIN32
// A pipe tells no size: the buffer must grow as the bytes come, past the size at which its
// room is laid out for huge pages.
TEST(read_all, reads_a_stream_of_unknown_size_whole) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = numbered_text(6 << 20);
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t count =
          ::write(ends[1], text.data() + at, std::min<std::size_t>(5000, text.size() - at));
      if (count <= 0) break;
      at += static_cast<std::size_t>(count);
    }
    ::close(ends[1]);
  });
  os::file reading(ends[0]);
  byte_buffer bytes;
  EXPECT_EQ(os::read_all(reading, bytes), 0);
  // Should the read stop early, the writer must not wait for it for ever: it gets EPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  (void)reading.close();
  writer.join();
  std::signal(SIGPIPE, previous);
  EXPECT_TRUE(bytes.view() == text);
}
#endif

#ifdef _WIN32
// A file of megabytes is mapped, not copied. What a run must still be able to rely on: the
// bytes are the file's, it may write over them without touching the file, and nobody can
// change the file under it while it holds them; a file that somebody has open for writing
// already is read all the same.
[[nodiscard]] HANDLE open_for_writing(const std::filesystem::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_back(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(read_all, holds_a_large_file_unchanged_while_the_run_uses_it) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("read_all_test." + std::to_string(std::random_device()()));
  const std::string text = numbered_text(3 << 20);
  std::ofstream(path, std::ios::binary) << text;
  {
    os::opened file = os::open_for_reading(path);
    ASSERT_EQ(file.error, 0);
    byte_buffer bytes;
    ASSERT_EQ(os::read_all(file.handle, bytes), 0);
    (void)file.handle.close();
    EXPECT_TRUE(bytes.view() == text);

    const HANDLE writer = open_for_writing(path);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the file could be opened for writing";
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);

    for (std::size_t at = 0; at < bytes.size(); at += 4096) bytes.data()[at] = '#';
    EXPECT_EQ(bytes.view().substr(4096, 8), "#" + text.substr(4097, 7));
  }
  EXPECT_TRUE(read_back(path) == text) << "writing over the bytes changed the file";
  const HANDLE writer = open_for_writing(path);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the file stayed closed to writers";
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
  std::filesystem::remove(path);
}

TEST(read_all, reads_a_large_file_that_is_open_for_writing_elsewhere) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("read_all_test." + std::to_string(std::random_device()()));
  const std::string text = numbered_text(3 << 20);
  std::ofstream(path, std::ios::binary) << text;
  const HANDLE writer = open_for_writing(path);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  os::opened file = os::open_for_reading(path);
  ASSERT_EQ(file.error, 0);
  byte_buffer bytes;
  EXPECT_EQ(os::read_all(file.handle, bytes), 0);
  (void)file.handle.close();
  // What the writer writes now does not reach the bytes read.
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(writer, "changed", 7, &written, nullptr));
  ::CloseHandle(writer);
  EXPECT_TRUE(bytes.view() == text);
  std::filesystem::remove(path);
}
#endif

}  // namespace
}  // namespace sakubun
