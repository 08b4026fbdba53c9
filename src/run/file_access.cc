#include "file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "diagnostic.h"

namespace sakubun {
namespace {

[[noreturn]] void fail_on_path(std::string_view what, const std::filesystem::path& path,
                               int error) {
  const std::string full_path = path.string();
  throw run_error(diagnostic{
      .file = {},
      .message = std::string(what) + " \"" + full_path + "\": " + system_reason(error),
  });
}

}  // namespace

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

unique_fd::~unique_fd() { close(); }

int unique_fd::release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int unique_fd::close() noexcept {
  if (fd_ < 0) return 0;
  const int result = ::close(release());
  return result == 0 ? 0 : errno;
}

std::string system_reason(int error) { return std::strerror(error); }

unique_fd open_input(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_on_path("cannot open", path, errno);
  unique_fd file(fd);
  // A directory opens, but could never be read as a file: it counts as an input that cannot
  // be opened, so the output file is left alone.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) fail_on_path("cannot open", path, EISDIR);
  return file;
}

std::string read_whole(const unique_fd& file, const std::filesystem::path& path) {
  std::string bytes;
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && status.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      fail_on_path("cannot read", path, errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

std::optional<file_identity> identity_of(const unique_fd& file) {
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::nullopt;
  return file_identity{status.st_dev, status.st_ino};
}

std::optional<file_identity> identity_at(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return file_identity{status.st_dev, status.st_ino};
}

unique_fd create_output(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail_on_path("cannot create or empty", path, errno);
  return unique_fd(fd);
}

int write_all(int fd, std::string_view data, std::size_t& written) {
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

}  // namespace sakubun
