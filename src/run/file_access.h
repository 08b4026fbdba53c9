// The system calls behind the data files: opening, reading whole, identity, writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sakubun {

/// Owns an open file descriptor and closes it.
class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) : fd_(fd) {}
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept;
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd();

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] int release() noexcept;
  /// Closes now; returns 0 or the errno of a failed close.
  int close() noexcept;

 private:
  int fd_ = -1;
};

/// Identifies a file across names: hard links and symbolic links share it.
struct file_identity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};

/// Opens an input file for reading; run_error with the full path and the system's reason.
[[nodiscard]] unique_fd open_input(const std::filesystem::path& path);

/// Reads an open file whole; run_error with the full path and the system's reason.
[[nodiscard]] std::string read_whole(const unique_fd& file, const std::filesystem::path& path);

/// The identity of an open file; none if the system cannot tell it.
[[nodiscard]] std::optional<file_identity> identity_of(const unique_fd& file);

/// The identity of the file a path leads to, following symbolic links; none if there is none.
[[nodiscard]] std::optional<file_identity> identity_at(const std::filesystem::path& path);

/// Creates the output file or empties it; run_error with the full path and the reason.
[[nodiscard]] unique_fd create_output(const std::filesystem::path& path);

/// Writes all of `data`, going on after short writes and interruptions. Returns 0, or the
/// errno of the failed write, with `written` telling how many bytes went out before it.
int write_all(int fd, std::string_view data, std::size_t& written);

/// The system's words for an errno value.
[[nodiscard]] std::string system_reason(int error);

}  // namespace sakubun
