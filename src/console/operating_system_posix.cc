// The POSIX side of the operating-system interface.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "message_format.h"
#include "operating_system.h"
#include "translation.h"

namespace sakubun::os {
namespace {

[[nodiscard]] int descriptor(const file& f) { return static_cast<int>(f.native()); }

// Writes all of `data` to a descriptor; see write_all.
error_number write_descriptor(int fd, std::string_view data, std::size_t& written) {
  written = 0;
  while (written < data.size()) {
    const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

constexpr std::size_t huge_page = std::size_t{2} << 20;

// Makes room for `capacity` bytes in `buffer`. A large buffer is laid out in whole huge pages,
// beginning at a huge-page boundary, and the kernel is asked to back it with them: a
// book-sized file read into fresh memory otherwise spends about a third of the run on the
// page faults of 4 KiB pages, and a huge page backs only a span it covers whole.
void reserve_in_huge_pages(byte_buffer& buffer, std::size_t capacity) {
  if (capacity < 2 * huge_page) {
    buffer.reserve(capacity);
    return;
  }
  buffer.reserve((capacity + huge_page - 1) & ~(huge_page - 1), huge_page);
  // Only advice: where the kernel declines, the file is read all the same.
  (void)::madvise(buffer.data(), buffer.capacity(), MADV_HUGEPAGE);
}

// Gives the pages of a huge-page buffer that lie past its contents back to the system. The
// buffer spans whole huge pages so that the last one is huge too, but the file ends within
// it: what is past the end would otherwise stay resident for the whole run.
void give_back_room_past_the_end(byte_buffer& buffer) {
  if (buffer.capacity() < 2 * huge_page) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t begin = (start + buffer.size() + page - 1) & ~(page - 1);
  const std::uintptr_t end = start + buffer.capacity();
  if (begin >= end) return;
  // The room stays the buffer's: a page given back reads as zeros if it is written again.
  (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace

error_number file::close() noexcept {
  if (!is_open()) return 0;
  return ::close(static_cast<int>(release())) == 0 ? 0 : errno;
}

opened open_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {.handle = {}, .error = errno};
  file opened_file(fd);
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return {.handle = {}, .error = EISDIR};
  return {.handle = std::move(opened_file)};
}

opened create_or_empty(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {.handle = {}, .error = errno};
  return {.handle = file(fd)};
}

error_number read_all(const file& from, byte_buffer& bytes) {
  constexpr std::size_t chunk = std::size_t{1} << 16;
  struct stat status {};
  std::size_t left = 0;
  if (::fstat(descriptor(from), &status) == 0 && status.st_size > 0) {
    left = static_cast<std::size_t>(status.st_size);
  }
  // Room for seeing the end of the file too, so that the buffer is not copied to grow.
  reserve_in_huge_pages(bytes, bytes.size() + left + chunk);
  for (;;) {
    if (bytes.capacity() - bytes.size() < chunk) reserve_in_huge_pages(bytes, 2 * bytes.capacity());
    const ssize_t count =
        ::read(descriptor(from), bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
    if (count == 0) {
      give_back_room_past_the_end(bytes);
      return 0;
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.resize_within(bytes.size() + static_cast<std::size_t>(count));
  }
}

error_number write_all(const file& to, std::string_view data, std::size_t& written) {
  return write_descriptor(descriptor(to), data, written);
}

bool is_same_file(const file& open, const std::filesystem::path& path) {
  struct stat open_status {};
  struct stat path_status {};
  if (::fstat(descriptor(open), &open_status) != 0) return false;
  if (::stat(path.c_str(), &path_status) != 0) return false;
  return open_status.st_dev == path_status.st_dev && open_status.st_ino == path_status.st_ino;
}

error_number write_standard(standard_stream stream, std::string_view text, std::size_t& written) {
  return write_descriptor(stream == standard_stream::output ? STDOUT_FILENO : STDERR_FILENO, text,
                          written);
}

error_number write_standard_output_as_is(std::string_view text, std::size_t& written) {
  return write_descriptor(STDOUT_FILENO, text, written);
}

std::filesystem::path current_directory() {
  return std::filesystem::absolute(std::filesystem::current_path());
}

std::string display_path(const std::filesystem::path& path) { return path.string(); }

bool is_read_only(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && ::access(path.c_str(), W_OK) != 0;
}

std::string describe_error(error_number error) { return std::strerror(error); }

console_facts console_state() { return {}; }

void wait_for_enter() {}

// The locale settings, read for the language of the messages alone: nothing else the program
// does depends on them.
messages::language user_language() {
  return messages::language_of_locale(
      {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")});
}

std::array<std::uint32_t, 8> random_seed() {
  std::array<std::uint32_t, 8> seed{};
  if (::getentropy(seed.data(), sizeof seed) != 0) {
    throw std::runtime_error(
        // TRANSLATORS: {0} is the system's reason, in its own words.
        // xgettext:python-brace-format
        format_message(tr("the system gives no random numbers: {0}"), {describe_error(errno)}));
  }
  return seed;
}

void prepare_process() {
  // A closed pipe on standard output is reported as a failed echo, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard descriptor that was closed at start is held by a read-only /dev/null, so the
  // data files cannot take its number and an echo fails as it should.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) (void)::open("/dev/null", O_RDONLY);
  }
}

}  // namespace sakubun::os
